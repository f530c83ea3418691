"""The publisher's look: the window's background picture and the disc's icon."""

import io
import math

from .book import PUBLISHER
from .canvas import AMBER, COLUMN, COLUMN_EDGE, DEEP, HEADER, LEAF, TEAL, WHITE, Canvas, draw_text
from .fonts import SANS, SANS_B, SERIF_B
from .glyphs import leaf_points

# Where the bar under Open and Save begins: right of the file list (216..441) and left of the
# Open button (528).
FOOTER_RIGHT = 500


def background():
    W, H = 640, 480
    cv = Canvas(W, H, HEADER)
    # Header landscape at the right, away from the book name (176..457) and the web link (y >= 120).
    cv.circle(600, 40, 17, fill=(251, 231, 186))
    hills = [(462, 118)]
    for k in range(0, 45):
        x = 462 + k * 4
        hills.append((x, 96 - 22 * math.sin((x - 462) / 178.0 * math.pi) ** 2))
    hills.append((640, 118))
    cv.polygon(hills, (214, 233, 218))
    near = [(500, 118)]
    for k in range(0, 36):
        x = 500 + k * 4
        near.append((x, 108 - 14 * math.sin((x - 500) / 150.0 * math.pi * 1.3) ** 2))
    near.append((640, 118))
    cv.polygon(near, (190, 220, 196))
    for tx, th in ((532, 20), (546, 14), (612, 18)):
        cv.polygon([(tx - 5, 104 - th * 0.2), (tx, 104 - th), (tx + 5, 104 - th * 0.2)], (150, 196, 160))
        cv.rect(tx - 1, 104 - th * 0.25, tx + 1, 106, (150, 196, 160))
    cv.rect(462, 117, 640, 118, (200, 222, 206))

    # Logo block, top left 170 x 60.
    cv.rect(0, 0, 170, 60, DEEP)
    cv.rect(150, 0, 170, 60, HEADER)
    cv.rect(0, 0, 170, 60, DEEP, radius=12)
    cv.rect(0, 0, 150, 20, DEEP)
    cv.rect(0, 30, 20, 60, DEEP)
    cv.circle(28, 30, 17, fill=LEAF)
    cv.polygon(leaf_points(28, 30, 24, 12, -45), WHITE)
    cv.line([(20, 38), (35, 23)], LEAF, 1.2)

    # Separator under the header, with an amber stretch over the button column.
    cv.rect(0, 138, W, 142, DEEP)
    cv.rect(0, 138, 210, 142, AMBER)
    # Button column and content area.
    cv.rect(0, 142, 210, 436, COLUMN)
    cv.rect(210, 142, 212, 436, COLUMN_EDGE)
    cv.rect(212, 142, W, 436, WHITE)
    cv.polygon(leaf_points(585, 380, 110, 50, -35), (243, 248, 245))
    cv.line([(542, 411), (628, 349)], (236, 243, 239), 1.5)
    # Bottom bars for the small buttons: one under Exit, Help and Home, one under Open and Save.
    # Between them the content area runs down to the window's edge, so that the file list's
    # bottom edge (at most y 447) and the select-all box (216..305, 440..457) stay on white.
    cv.rect(212, 436, FOOTER_RIGHT, H, WHITE)
    for x0, x1 in ((0, 212), (FOOTER_RIGHT, W)):
        cv.rect(x0, 436, x1, H, DEEP)
        cv.rect(x0, 436, x1, 437, (60, 130, 128))

    img = cv.done()
    draw_text(img, (52, 30), PUBLISHER, SERIF_B, 25, WHITE, anchor="lm")
    draw_text(img, (14, 76), "L A N T E R R A", SANS_B, 14, DEEP)
    draw_text(img, (14, 96), "Instructor Resources", SANS, 13, TEAL)
    draw_text(img, (14, 114), "for teaching and learning", SANS, 10, (110, 140, 135))
    draw_text(img, (FOOTER_RIGHT - 8, 468), "Lanterra Instructor Resources", SANS, 10, (120, 165, 158),
              anchor="rm")
    return img


def disc_icon():
    """The publisher's leaf in a green circle, as a Windows icon of 16, 32 and 48 pixels."""
    size = 48
    cv = Canvas(size, size, (0, 0, 0, 0))
    cv.circle(24, 24, 23, fill=LEAF + (255,))
    cv.polygon(leaf_points(24, 24, 32, 16, -45), WHITE + (255,))
    cv.line([(13, 35), (34, 14)], LEAF + (255,), 1.6)
    buf = io.BytesIO()
    cv.done().save(buf, format="ICO", sizes=[(16, 16), (32, 32), (48, 48)])
    return buf.getvalue()
