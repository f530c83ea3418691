"""The figures of the image library (PNG charts) and its photograph (JPEG)."""

import io
import math

from .canvas import AMBER, DEEP, LEAF, TEAL, WHITE, Canvas, draw_text, png_bytes
from .fonts import SANS, SANS_B


FIG_W, FIG_H = 480, 320


def figure_frame(title, caption):
    cv = Canvas(FIG_W, FIG_H, WHITE)
    return cv, (title, caption)


def figure_finish(cv, texts, labels):
    img = cv.done()
    title, caption = texts
    draw_text(img, (16, 12), title, SANS_B, 15, DEEP)
    draw_text(img, (16, FIG_H - 22), caption, SANS, 11, (90, 90, 90))
    for xy, text, size, anchor in labels:
        draw_text(img, xy, text, SANS, size, (40, 40, 40), anchor=anchor)
    return png_bytes(img)


def fig_feedback():
    cv, texts = figure_frame("Figure 1.1  Feedback loops", "A negative feedback loop keeps a system near its set point.")
    labels = []
    boxes = [(60, 80, "Temperature rises"), (270, 80, "Sweating increases"),
             (270, 200, "Evaporation cools skin"), (60, 200, "Temperature falls")]
    for x, y, text in boxes:
        cv.rect(x, y, x + 150, y + 46, (230, 242, 237), radius=8, outline=TEAL, width=2)
        labels.append(((x + 75, y + 23), text, 12, "mm"))
    arrows = [((210, 103), (270, 103)), ((345, 126), (345, 200)), ((270, 223), (210, 223)), ((135, 200), (135, 126))]
    for (x0, y0), (x1, y1) in arrows:
        cv.line([(x0, y0), (x1, y1)], DEEP, 2.5)
        dx, dy = (x1 - x0), (y1 - y0)
        n = math.hypot(dx, dy)
        ux, uy = dx / n, dy / n
        cv.polygon([(x1, y1), (x1 - 10 * ux + 5 * uy, y1 - 10 * uy - 5 * ux),
                    (x1 - 10 * ux - 5 * uy, y1 - 10 * uy + 5 * ux)], DEEP)
    return figure_finish(cv, texts, labels)


def bar_chart(title, caption, bars, unit, color):
    cv, texts = figure_frame(title, caption)
    x0, y0, x1, y1 = 70, 50, 460, 270
    step = next(s for s in (0.05, 0.1, 0.2, 0.25, 0.5, 1, 2, 2.5, 5, 10)
                if 4 * s >= max(v for _, v in bars) * 1.05)
    top = 4 * step
    labels = []
    for k in range(0, 5):
        y = y1 - (y1 - y0) * k / 4
        cv.rect(x0, y, x1, y + 1, (225, 225, 225))
        labels.append(((x0 - 6, y), f"{step * k:g}", 10, "rm"))
    slot = (x1 - x0) / len(bars)
    for i, (name, v) in enumerate(bars):
        bx = x0 + i * slot + slot * 0.2
        by = y1 - (y1 - y0) * v / top
        cv.rect(bx, by, bx + slot * 0.6, y1, color)
        labels.append(((bx + slot * 0.3, y1 + 10), name, 10, "mm"))
        labels.append(((bx + slot * 0.3, by - 8), f"{v:g}", 10, "mm"))
    cv.rect(x0, y1, x1, y1 + 1.5, (60, 60, 60))
    labels.append(((x0, 34), unit, 10, "la"))
    return figure_finish(cv, texts, labels)


def fig_footprint():
    return bar_chart("Figure 1.2  Ecological footprint by region", "Average footprint per person (teaching values).",
                     [("Africa", 1.4), ("Asia", 2.3), ("Europe", 4.7), ("Latin Am.", 2.6), ("N. America", 7.9),
                      ("Oceania", 5.1)], "global hectares per person", TEAL)


def fig_npp():
    return bar_chart("Figure 2.2  Net primary productivity", "Typical net primary productivity of six biomes.",
                     [("Rainforest", 2.2), ("Wetland", 2.0), ("Temperate", 1.2), ("Grassland", 0.6),
                      ("Tundra", 0.14), ("Desert", 0.09)], "kg of dry matter per m2 per year", LEAF)


def fig_pyramid():
    cv, texts = figure_frame("Figure 2.1  Energy pyramid", "About ten percent of the energy reaches the next level.")
    levels = [("Tertiary consumers  10 kJ", (222, 120, 64)), ("Secondary consumers  100 kJ", (230, 170, 70)),
              ("Primary consumers  1,000 kJ", (150, 190, 90)), ("Producers  10,000 kJ", (90, 160, 80))]
    labels = []
    cx, top, step = 240, 50, 52
    for i, (text, color) in enumerate(levels):
        ya, yb = top + i * step, top + (i + 1) * step - 4
        ha, hb = 80 + i * 38, 80 + (i + 1) * 38
        cv.polygon([(cx - ha, ya), (cx + ha, ya), (cx + hb, yb), (cx - hb, yb)], color)
        labels.append(((cx, (ya + yb) / 2), text, 11, "mm"))
    return figure_finish(cv, texts, labels)


def fig_species_area():
    cv, texts = figure_frame("Figure 3.1  Species-area curve", "The number of species rises with area, ever more slowly.")
    x0, y0, x1, y1 = 70, 50, 450, 260
    cv.rect(x0, y1, x1, y1 + 1.5, (60, 60, 60))
    cv.rect(x0, y0, x0 + 1.5, y1, (60, 60, 60))
    pts = []
    for k in range(0, 101):
        a = k / 100.0
        pts.append((x0 + a * (x1 - x0), y1 - (y1 - y0) * (a ** 0.28) * 0.95))
    cv.line(pts, DEEP, 2.5)
    for a in (0.05, 0.15, 0.3, 0.5, 0.75, 1.0):
        cv.circle(x0 + a * (x1 - x0), y1 - (y1 - y0) * (a ** 0.28) * 0.95, 4, fill=AMBER)
    labels = [((260, 282), "Area sampled", 11, "mm"), ((x0, 34), "Number of species", 10, "la")]
    return figure_finish(cv, texts, labels)


def wetland_photo():
    """A painted wetland scene, saved as JPEG like the photographs of an image library."""
    w, h = 480, 320
    cv = Canvas(w, h, (180, 210, 230))
    for k in range(0, 40):
        c = (int(150 + 2 * k), int(195 + k), int(230 + 0.5 * k))
        cv.rect(0, k * 4, w, k * 4 + 4, c)
    cv.circle(380, 60, 26, fill=(255, 240, 200))
    cv.polygon([(0, 170), (90, 120), (200, 160), (320, 110), (480, 150), (480, 200), (0, 200)], (120, 160, 120))
    cv.polygon([(0, 190), (480, 185), (480, 240), (0, 245)], (96, 140, 90))
    cv.polygon([(0, 230), (480, 220), (480, 320), (0, 320)], (90, 130, 150))
    for k in range(0, 12):
        cv.rect(0, 232 + k * 7, w, 233 + k * 7, (120, 160, 178))
    for k in range(0, 30):
        x = 10 + k * 16 + (k * 7) % 9
        cv.line([(x, 250 + (k % 3) * 10), (x - 3 + (k % 5), 200 + (k % 4) * 6)], (70, 110, 60), 2)
    img = cv.done()
    draw_text(img, (12, 298), "Figure 3.2  Freshwater marsh in late summer", SANS_B, 12, WHITE)
    buf = io.BytesIO()
    img.save(buf, format="JPEG", quality=82, optimize=True)
    return buf.getvalue()
