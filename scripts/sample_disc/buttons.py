"""The pictures of the window's buttons, each plain and highlighted, with the background."""

from .branding import background
from .canvas import AMBER, COLUMN, DEEP, INK, WHITE, Canvas, draw_text, gif_bytes
from .fonts import SANS_B
from .glyphs import glyph


BAR_BUTTONS = [  # file stem, word, glyph, width
    ("btn_exit", "Exit", "exit", 33),
    ("btn_help", "Help", "help", 33),
    ("btn_home", "Home", "home", 33),
    ("btn_open", "Open", "open", 45),
    ("btn_install", "Install", "install", 45),
    ("btn_save", "Save", "save", 45),
]


def bar_button(word, kind, w, over):
    h = 31
    face = AMBER if over else (236, 244, 240)
    ink = (40, 40, 30) if over else DEEP
    cv = Canvas(w, h, DEEP)
    cv.rect(0.5, 0.5, w - 0.5, h - 0.5, face, radius=5,
            outline=(255, 214, 140) if over else (150, 196, 186), width=1)
    if kind != "help":
        glyph(cv, kind, w / 2, 11, 6.2, ink, face)
    else:
        cv.circle(w / 2, 11, 7.5, fill=ink)
    img = cv.done()
    if kind == "help":
        draw_text(img, (w / 2 + 0.5, 11.5), "?", SANS_B, 12, face, anchor="mm")
    draw_text(img, (w / 2, 25), word, SANS_B, 9, ink, anchor="mm")
    return img


SECTION_LOOKS = [  # picture file, caption, glyph, badge colour
    ("manual.gif", "Instructor's Manual", "manual", (47, 133, 128)),
    ("slides.gif", "Lecture Slides", "slides", (222, 120, 64)),
    ("testbank.gif", "Test Bank", "testbank", (70, 110, 170)),
    ("images.gif", "Image Library", "images", (118, 160, 70)),
    ("labs.gif", "Lab Exercises", "labs", (150, 90, 160)),
    ("syllabus.gif", "Syllabus", "syllabus", (200, 90, 100)),
    ("data.gif", "Data Sets", "data", (60, 140, 180)),
    ("video.gif", "Video Clips", "video", (190, 140, 40)),
    ("web.gif", "Web Resources", "web", (40, 120, 150)),
]


def section_button(caption, kind, badge, over):
    w, h = 208, 30
    cv = Canvas(w, h, COLUMN)
    if over:
        cv.rect(1, 0.5, w - 1, h - 0.5, DEEP, radius=5)
        cv.rect(1, 0.5, 6, h - 0.5, AMBER, radius=2)
        cv.circle(22, 15, 11, fill=WHITE)
        glyph(cv, kind, 22, 15, 6.3, DEEP, WHITE)
        cv.line([(191, 10), (196, 15), (191, 20)], AMBER, 2)
    else:
        cv.rect(1, 0.5, w - 1, h - 0.5, (251, 253, 252), radius=5, outline=(178, 206, 196), width=1)
        cv.circle(22, 15, 11, fill=badge)
        glyph(cv, kind, 22, 15, 6.3, WHITE, badge)
    img = cv.done()
    draw_text(img, (41, 15.5), caption, SANS_B, 13, WHITE if over else INK, anchor="lm")
    return img


def button_files():
    files = {"buttons/backgrnd.gif": gif_bytes(background())}
    for stem, word, kind, w in BAR_BUTTONS:
        files[f"buttons/{stem}.gif"] = gif_bytes(bar_button(word, kind, w, False), 64)
        files[f"buttons/{stem}_over.gif"] = gif_bytes(bar_button(word, kind, w, True), 64)
    for name, caption, kind, badge in SECTION_LOOKS:
        stem = name.split(".")[0]
        files[f"buttons/{name}"] = gif_bytes(section_button(caption, kind, badge, False), 64)
        files[f"buttons/{stem}_over.gif"] = gif_bytes(section_button(caption, kind, badge, True), 64)
    return files
