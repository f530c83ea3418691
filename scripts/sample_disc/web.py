"""The web side of the disc: the help page, the companion-site guide, the student study guide and
the stand-ins for installers."""

from .book import BOOK, BOOK_URL, CHAPTERS, ISBN, PUBLISHER, PUBLISHER_WEB, SUPPORT_MAIL
from .documents import Doc, html_escape, html_page
from .manual import CHAPTER_NOTES


def companion_site_html():
    body = f"""
<h1>Companion Website Guide</h1>
<p class="sub">{html_escape(BOOK)}</p>
<p>The companion web site at <b>{BOOK_URL}</b> holds the material that changes during the life of
the edition. Instructors register once with their school e-mail address; the site checks the
registration with your {PUBLISHER} representative within two working days.</p>
<h2>For instructors</h2>
<ul>
<li>Updated lecture slides and corrections to the Instructor's Manual</li>
<li>Test bank files for learning management systems</li>
<li>News articles linked to each chapter, updated every term</li>
</ul>
<h2>For students</h2>
<ul>
<li>Chapter quizzes with instant feedback</li>
<li>Flash cards of the key terms</li>
<li>Interactive versions of selected figures</li>
</ul>
<p>Questions about access: <b>{SUPPORT_MAIL}</b></p>
"""
    return html_page("Companion Website Guide", body)


def study_guide_doc():
    blocks = []
    for i, title in enumerate(CHAPTERS, start=1):
        notes = CHAPTER_NOTES[i - 1]
        blocks.append(("h", f"Chapter {i}: {title}"))
        blocks.append(("p", "After studying this chapter you should be able to:"))
        blocks += [("li", o) for o in notes["objectives"][:3]]
    return Doc("Student Study Guide", BOOK, blocks)


def placeholder_installer(what):
    text = (f"{what}\r\n\r\nThis file stands in for the installer on the {PUBLISHER} Lanterra sample disc.\r\n"
            "It is not a program and installs nothing.\r\n")
    return text.encode("ascii")


HELP_HTML = f"""
<h1>Using the Lanterra Instructor Resources Disc</h1>
<p class="sub">{html_escape(BOOK)} &middot; ISBN {ISBN}</p>

<h2>Getting started</h2>
<p>The disc opens with a welcome page. The buttons down the left side of the window lead to the
sections of the disc: Instructor's Manual, Lecture Slides, Test Bank, Image Library, Lab Exercises,
Syllabus, Data Sets, Video Clips and Web Resources. Click a button to open its section; the button
stays highlighted while the section is shown. The <b>Home</b> button at the bottom left returns to
the welcome page.</p>

<h2>Finding a file</h2>
<p>Sections that are organised by chapter show a chapter menu. Some chapters are divided further;
a second menu then lists the chapter's folders, with indented entries for the parts of a folder.
The files of the chosen folder are listed below the menus, and the first file is selected.</p>
<ul>
<li>Click a file to select it. Hold <kbd>Shift</kbd> to select a range, or <kbd>Ctrl</kbd> to add
or remove single files.</li>
<li>Tick <b>Select all files</b> to select every file of the list.</li>
</ul>

<h2>Opening files</h2>
<p>Click <b>Open</b> (or double-click a file) to open the selected files with the programs on your
computer. When a single installer is selected, the button reads <b>Install</b>.</p>
<p>Slides need PowerPoint or a compatible presentation program, and PDF documents a PDF reader. If
your computer has none, the disc offers to run the viewer installer that it carries
(<i>powerpoint_installer.exe</i> or <i>acrobat_installer.exe</i>).</p>

<h2>Copying files to your computer</h2>
<p>Select the files and click <b>Save</b>. The disc proposes a folder such as
<i>C:\\Teaching Files\\Environmental Science\\Slides\\Chapter 01</i> (on Linux and macOS the same
folders are made under your home folder). Change the folder or click <b>Browse</b> to choose
another one, then click <b>OK</b>. Missing folders are created for you. Files that already exist
are only replaced after you confirm it.</p>

<h2>Web resources</h2>
<p>The Web Resources section lists guides and programs for the companion web site. Click
<b>Visit our web site for the most current product updates</b> on the welcome page for the book's
companion site, or the {PUBLISHER} logo for the publisher's site ({PUBLISHER_WEB}).</p>

<h2>Technical support</h2>
<p>E-mail <b>{SUPPORT_MAIL}</b> with the book's ISBN ({ISBN}), your operating system and a description
of the problem.</p>
"""
