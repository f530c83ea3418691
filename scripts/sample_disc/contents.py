"""What goes where on the disc: every file by its path, in the section folders the .ini names."""

from .book import BOOK, CHAPTERS, crlf
from .branding import disc_icon
from .buttons import button_files
from .datasets import CAFE_AUDIT, ENERGY_USE, data_descriptions_doc, population_csv, stream_csv
from .documents import Doc, html_page, render_pdf, render_rtf, render_txt
from .figures import fig_feedback, fig_footprint, fig_npp, fig_pyramid, fig_species_area, wetland_photo
from .ini import autorun_inf, ini_file
from .manual import (CHAPTER_NOTES, ERRATA, MANUAL_README, manual_chapter_doc, manual_preface_doc,
                     planning_guide_doc, review_answers_doc)
from .teaching import (LABS, SLIDE_OUTLINES, SYLLABUS, TEST_BANK, course_calendar_html, lab_doc,
                       slide_outline, syllabus_doc, test_bank_doc, test_bank_lms)
from .web import HELP_HTML, companion_site_html, placeholder_installer, study_guide_doc


def root_files():
    return {
        "autorun.inf": autorun_inf(),
        "QV_Resources.ico": disc_icon(),
        "QV_Resources.ini": ini_file(),
        "QV_Help.htm": html_page("Help - Lanterra Instructor Resources", HELP_HTML),
        "powerpoint_installer.exe": placeholder_installer("PowerPoint Viewer - setup"),
        "acrobat_installer.exe": placeholder_installer("Acrobat Reader - setup"),
        # Keeps Windows line ends and binary pictures exactly as written when the repository is
        # checked out with line-end conversion switched on.
        ".gitattributes": b"* -text\n",
    }


def section_files():
    f = {}
    # Instructor's Manual: documents directly in the section folder, no chapters.
    m = "Manual/"
    f[m + "00 Preface and How to Use This Manual.pdf"] = render_pdf(manual_preface_doc())
    f[m + "Chapter 01 - Environmental Systems.doc"] = render_rtf(manual_chapter_doc(1))
    f[m + "Chapter 02 - Ecosystems and Energy Flow.doc"] = render_rtf(manual_chapter_doc(2))
    f[m + "Chapter 03 - Biodiversity and Conservation.rtf"] = render_rtf(manual_chapter_doc(3))
    f[m + "Chapter 04 - Human Population Dynamics.doc"] = render_rtf(manual_chapter_doc(4))
    f[m + "Course Planning Guide.pdf"] = render_pdf(planning_guide_doc())
    f[m + "Answers to Review Questions.pdf"] = render_pdf(review_answers_doc())
    f[m + "Errata.txt"] = crlf(ERRATA).encode("ascii")
    f[m + "README"] = crlf(MANUAL_README).encode("ascii")

    # Lecture Slides: chapters; Chapter 03 has sub-folders and sub-sub-folders, plus a third
    # level (Part B/Animations) and a file beside its sub-folders that the launcher never lists.
    s = "Slides/"
    for n in (1, 2, 4):
        ch = f"{s}Chapter {n:02d}/"
        f[ch + f"Ch{n:02d} Lecture.ppt"] = slide_outline(n, f"Chapter {n} Lecture: {CHAPTERS[n - 1]}")
        f[ch + f"Ch{n:02d} Lecture Outline.pdf"] = render_pdf(Doc(
            f"Chapter {n} Lecture Outline", CHAPTERS[n - 1],
            [("li", item) for item in SLIDE_OUTLINES[n]]))
    f[s + "Chapter 01/Ch01 Art Only.ppt"] = slide_outline(1, "Chapter 1 Figures and Tables (art only)")
    f[s + "Chapter 04/Ch04 Clicker Questions.ppt"] = slide_outline(4, "Chapter 4 Classroom Response Questions")
    c3 = s + "Chapter 03/"
    f[c3 + "About this chapter.txt"] = crlf(
        "Chapter 3 is split into two lectures: Part A (species and habitats) and\n"
        "Part B (extinction and conservation). Figures are in the Figures folder.\n").encode("ascii")
    f[c3 + "Figures/Fig 03-01 Species-area curve.png"] = fig_species_area()
    f[c3 + "Figures/Fig 03-02 Freshwater marsh.jpg"] = wetland_photo()
    f[c3 + "Slides/Ch03 Lecture Overview.ppt"] = slide_outline(3, "Chapter 3 Lecture: Biodiversity and Conservation")
    f[c3 + "Slides/Part A/Ch03A Species and Habitats.ppt"] = slide_outline("3A", "Chapter 3 Lecture, Part A")
    f[c3 + "Slides/Part A/Ch03A Lecture Notes.pdf"] = render_pdf(Doc(
        "Chapter 3, Part A: Lecture Notes", "Species and Habitats",
        [("p", CHAPTER_NOTES[2]["overview"])] + [("li", o) for o in CHAPTER_NOTES[2]["objectives"][:2]]))
    f[c3 + "Slides/Part B/Ch03B Extinction and Conservation.ppt"] = slide_outline("3B", "Chapter 3 Lecture, Part B")
    f[c3 + "Slides/Part B/Animations/Extinction vortex - animation notes.txt"] = crlf(
        "Animation notes for the extinction vortex slide (Part B, slide 3).\n"
        "Step 1: small population. Step 2: inbreeding. Step 3: lower survival.\n").encode("ascii")

    # Test Bank: below a folder with a backslash in its .ini value; one chapter per folder and a
    # test generator whose installer shows the Install button.
    t = "Resources/TestBank/"
    for n in range(1, 5):
        ch = f"{t}Chapter {n:02d}/"
        f[ch + f"Ch{n:02d} Test Bank.doc"] = render_rtf(test_bank_doc(n))
        f[ch + f"Ch{n:02d} Test Bank (LMS import).txt"] = test_bank_lms(n)
    f[t + "Chapter 01/Ch01 Quiz.rtf"] = render_rtf(Doc(
        "Chapter 1 Quiz", BOOK, [("q", f"{i}. {q}") for i, (q, _, _) in enumerate(TEST_BANK[1][:3], start=1)]))
    f[t + "Test Generator/setup.exe"] = placeholder_installer("Lanterra Test Generator - setup")
    f[t + "Test Generator/Read Me.txt"] = crlf(
        "Lanterra Test Generator\n=======================\n\n"
        "Run setup.exe to install the test generator, then open the chapter test banks\n"
        "from the Test Bank folders to build printed or online tests.\n").encode("ascii")

    # Image Library: chapters with figures.
    g = "Resources/Images/"
    f[g + "Chapter 01/Fig 01-01 Feedback loops.png"] = fig_feedback()
    f[g + "Chapter 01/Fig 01-02 Ecological footprint by region.png"] = fig_footprint()
    f[g + "Chapter 02/Fig 02-01 Energy pyramid.png"] = fig_pyramid()
    f[g + "Chapter 02/Fig 02-02 Net primary productivity.png"] = fig_npp()
    f[g + "Chapter 03/Fig 03-01 Species-area curve.png"] = fig_species_area()
    f[g + "Chapter 03/Fig 03-02 Freshwater marsh.jpg"] = wetland_photo()

    # Lab Exercises: documents with spaces in their names.
    lab = "Labs/"
    for title, purpose, materials, steps, questions in LABS:
        doc = lab_doc(title, purpose, materials, steps, questions)
        ext = ".pdf" if title.startswith("Lab 01") else ".doc"
        f[lab + title + ext] = render_pdf(doc) if ext == ".pdf" else render_rtf(doc)
    f[lab + "Lab Safety Guidelines.txt"] = render_txt(Doc("Laboratory Safety Guidelines", BOOK, [
        ("li", "Wear closed shoes and eye protection in the laboratory and in the field."),
        ("li", "Never taste or smell samples; wash hands after handling water and soil."),
        ("li", "Work in pairs at streams and keep away from fast-moving water."),
        ("li", "Report every accident, however small, to the instructor."),
    ]))

    # Syllabus: word-processor files and a web page.
    for title, weeks in SYLLABUS:
        f[f"Syllabus/{title}.doc"] = render_rtf(syllabus_doc(title, weeks))
    f["Syllabus/Course Calendar.html"] = course_calendar_html()
    f["Syllabus/Syllabus Template.rtf"] = render_rtf(syllabus_doc("Syllabus Template", 15))

    # Data Sets: text data, one name in UTF-8.
    f["Data/Alder Valley Population 1950-2020.csv"] = population_csv()
    f["Data/Stream Temperature Readings.csv"] = stream_csv()
    f["Data/Campus Caf\u00e9 Waste Audit.txt"] = crlf(CAFE_AUDIT).encode("utf-8")
    f["Data/Household Energy Use.txt"] = crlf(ENERGY_USE).encode("ascii")
    f["Data/Data Set Descriptions.pdf"] = render_pdf(data_descriptions_doc())

    # Video Clips: an empty section. Git keeps no empty folder, so the folder holds one hidden
    # file, which the launcher does not list.
    f["Video/.keep"] = b""

    # Web Resources: the files behind the custom entries.
    f["Web/companion_site.htm"] = companion_site_html()
    f["Web/Student Study Guide.pdf"] = render_pdf(study_guide_doc())
    f["Web/QuizPlayer_Setup.exe"] = placeholder_installer("Lanterra Quiz Player - setup")
    return f


def build_disc():
    """{relative path with '/': bytes}; the folders follow from the paths."""
    files = {}
    files.update(root_files())
    files.update(button_files())
    files.update(section_files())
    return files
