"""The disc's configuration: QV_Resources.ini with its sections and extra entries, and autorun.inf."""

from .book import BOOK, BOOK_URL, CRLF, ISBN, crlf


# Section N: picture (as the .ini names it), abbreviation, folder (as the .ini names it), heading.
# Letter case in the .ini differs from the disc in two places on purpose (Labs.gif, resources\Images):
# the discs are mastered on case-insensitive file systems.
SECTIONS = [
    ("manual.gif", "Manual", "Manual", "Instructor's Manual"),
    ("slides.gif", "Slides", "Slides", "Lecture Slides"),
    ("testbank.gif", "Test Bank", "Resources\\TestBank", "Test Bank"),
    ("images.gif", "Images", "resources\\Images", "Image Library"),
    ("Labs.gif", "Labs", "Labs", "Lab Exercises"),
    ("syllabus.gif", "Syllabus", "Syllabus", "Syllabus"),
    ("data.gif", "Data Sets", "Data", "Data Sets"),
    ("video.gif", "Video Clips", "Video", "Video Clips"),
    ("web.gif", "Web Resources", "Web", "Web Resources"),
]


CUSTOM_ITEMS = [
    ("Companion Website Guide", "web\\companion_site.htm", "open"),
    ("Student Study Guide (PDF)", "Web\\Student Study Guide.pdf", "open"),
    ("Install Lanterra Quiz Player", "Web\\QuizPlayer_Setup.exe", "install"),
]


WELCOME_1 = "Welcome to the Lanterra Resources for"
WELCOME_2 = ("Everything you need to teach with this book is on this disc: the Instructor's Manual, "
             "lecture slides, test banks, figures, labs and data sets. Choose a section on the left "
             "to browse its files, open them, or save copies to your computer.")


def ini_file():
    lines = [
        "; Lanterra Instructor Resources - disc configuration",
        f"; {BOOK}",
        "",
        "[INIT]",
        f"Book={BOOK}",
        "DefaultFolder=C:\\Teaching Files\\Environmental Science",
        f"ISBNID={ISBN}",
        f"URL={BOOK_URL}",
        "show_help=1",
        "helpname=QV_Help.htm",
        "",
    ]
    for n, (image, abbreviation, folder, heading) in enumerate(SECTIONS):
        lines += [
            f"Show_Oka{n}=1",
            f"Oka{n}_Image={image}",
            f"Oka{n}_Abbreviation={abbreviation}",
            f"Oka{n}_Folder={folder}",
            f"Oka{n}_Heading={heading}",
        ]
        if n == 8:
            lines.append("show_custom_items=1")
        lines.append("")
    lines += [f"welcome_text1={WELCOME_1}", f"welcome_text2={WELCOME_2}", ""]
    for k, (name, file, button) in enumerate(CUSTOM_ITEMS, start=1):
        lines += [f"[ITEM_{k}]", f"name={name}", f"file={file}", f"button={button}", ""]
    return (CRLF.join(lines)).encode("ascii")


def autorun_inf():
    """What Windows reads from the root of an inserted disc: the program to offer and its icon.
    The desktop's MIME database also recognises the disc by this file."""
    return crlf("[autorun]\nopen=QV_Resources.exe\nicon=QV_Resources.ico\nlabel=Lanterra Instructor Resources\n").encode("ascii")
