"""The small symbols of the buttons, and the publisher's leaf."""

import math


# --- glyphs: cx, cy centre, u half-size, drawn in colour c on a Canvas ------------------------

def glyph(cv, kind, cx, cy, u, c, bg):
    if kind == "manual":  # open book
        cv.polygon([(cx - u, cy - 0.6 * u), (cx - 0.08 * u, cy - 0.35 * u), (cx - 0.08 * u, cy + 0.8 * u),
                    (cx - u, cy + 0.55 * u)], c)
        cv.polygon([(cx + u, cy - 0.6 * u), (cx + 0.08 * u, cy - 0.35 * u), (cx + 0.08 * u, cy + 0.8 * u),
                    (cx + u, cy + 0.55 * u)], c)
    elif kind == "slides":  # screen on a stand with bars
        cv.rect(cx - u, cy - 0.8 * u, cx + u, cy + 0.45 * u, c)
        cv.rect(cx - 0.75 * u, cy - 0.55 * u, cx + 0.75 * u, cy + 0.2 * u, bg)
        cv.rect(cx - 0.5 * u, cy - 0.05 * u, cx - 0.2 * u, cy + 0.2 * u, c)
        cv.rect(cx - 0.1 * u, cy - 0.35 * u, cx + 0.2 * u, cy + 0.2 * u, c)
        cv.rect(cx + 0.3 * u, cy - 0.2 * u, cx + 0.6 * u, cy + 0.2 * u, c)
        cv.line([(cx, cy + 0.45 * u), (cx, cy + 0.9 * u)], c, 0.22 * u)
        cv.line([(cx - 0.45 * u, cy + 0.95 * u), (cx + 0.45 * u, cy + 0.95 * u)], c, 0.2 * u)
    elif kind == "testbank":  # checklist
        for k, yy in enumerate((-0.6, 0.0, 0.6)):
            y = cy + yy * u
            cv.rect(cx - u, y - 0.22 * u, cx - 0.56 * u, y + 0.22 * u, c)
            cv.rect(cx - 0.35 * u, y - 0.1 * u, cx + u, y + 0.1 * u, c)
        cv.line([(cx - 1.0 * u, cy - 0.05 * u), (cx - 0.8 * u, cy + 0.2 * u), (cx - 0.4 * u, cy - 0.35 * u)],
                bg, 0.12 * u)
    elif kind == "images":  # framed picture with a mountain and the sun
        cv.rect(cx - u, cy - 0.75 * u, cx + u, cy + 0.75 * u, c)
        cv.rect(cx - 0.8 * u, cy - 0.55 * u, cx + 0.8 * u, cy + 0.55 * u, bg)
        cv.polygon([(cx - 0.8 * u, cy + 0.55 * u), (cx - 0.25 * u, cy - 0.2 * u), (cx + 0.15 * u, cy + 0.3 * u),
                    (cx + 0.4 * u, cy + 0.05 * u), (cx + 0.8 * u, cy + 0.55 * u)], c)
        cv.circle(cx + 0.4 * u, cy - 0.25 * u, 0.16 * u, fill=c)
    elif kind == "labs":  # flask
        cv.polygon([(cx - 0.25 * u, cy - u), (cx + 0.25 * u, cy - u), (cx + 0.25 * u, cy - 0.3 * u),
                    (cx + 0.85 * u, cy + 0.85 * u), (cx - 0.85 * u, cy + 0.85 * u), (cx - 0.25 * u, cy - 0.3 * u)], c)
        cv.rect(cx - 0.4 * u, cy - 1.0 * u, cx + 0.4 * u, cy - 0.8 * u, c)
        cv.polygon([(cx - 0.3 * u, cy + 0.15 * u), (cx + 0.3 * u, cy + 0.15 * u), (cx + 0.6 * u, cy + 0.65 * u),
                    (cx - 0.6 * u, cy + 0.65 * u)], bg)
    elif kind == "syllabus":  # calendar
        cv.rect(cx - u, cy - 0.7 * u, cx + u, cy + 0.9 * u, c, radius=0.15 * u)
        cv.rect(cx - 0.8 * u, cy - 0.25 * u, cx + 0.8 * u, cy + 0.7 * u, bg)
        for gx in (-0.5, 0.0, 0.5):
            for gy in (0.0, 0.42):
                cv.rect(cx + (gx - 0.14) * u, cy + (gy - 0.1) * u, cx + (gx + 0.14) * u, cy + (gy + 0.14) * u, c)
        for gx in (-0.5, 0.5):
            cv.rect(cx + (gx - 0.1) * u, cy - 1.0 * u, cx + (gx + 0.1) * u, cy - 0.5 * u, c)
    elif kind == "data":  # bar chart
        cv.rect(cx - u, cy + 0.75 * u, cx + u, cy + 0.95 * u, c)
        for x0, h in ((-0.85, 0.6), (-0.25, 1.2), (0.35, 1.7)):
            cv.rect(cx + x0 * u, cy + (0.75 - h) * u, cx + (x0 + 0.45) * u, cy + 0.75 * u, c)
    elif kind == "video":  # film frame with a play mark
        cv.rect(cx - u, cy - 0.7 * u, cx + u, cy + 0.7 * u, c, radius=0.15 * u)
        cv.polygon([(cx - 0.3 * u, cy - 0.4 * u), (cx + 0.45 * u, cy), (cx - 0.3 * u, cy + 0.4 * u)], bg)
    elif kind == "web":  # globe
        cv.circle(cx, cy, u, outline=c, width=0.16 * u)
        cv.ellipse(cx - 0.42 * u, cy - u, cx + 0.42 * u, cy + u, outline=c, width=0.14 * u)
        cv.line([(cx - u, cy), (cx + u, cy)], c, 0.14 * u)
        cv.line([(cx, cy - u), (cx, cy + u)], c, 0.14 * u)
    elif kind == "exit":  # power symbol
        cv.arc(cx, cy + 0.1 * u, 0.85 * u, -55, 235, c, 0.26 * u)
        cv.line([(cx, cy - u), (cx, cy - 0.05 * u)], c, 0.28 * u)
    elif kind == "home":  # house
        cv.polygon([(cx - 1.05 * u, cy - 0.05 * u), (cx, cy - u), (cx + 1.05 * u, cy - 0.05 * u)], c)
        cv.rect(cx - 0.7 * u, cy - 0.15 * u, cx + 0.7 * u, cy + 0.9 * u, c)
        cv.rect(cx - 0.2 * u, cy + 0.25 * u, cx + 0.2 * u, cy + 0.9 * u, bg)
    elif kind == "open":  # open folder
        cv.polygon([(cx - u, cy - 0.75 * u), (cx - 0.35 * u, cy - 0.75 * u), (cx - 0.2 * u, cy - 0.55 * u),
                    (cx + 0.8 * u, cy - 0.55 * u), (cx + 0.8 * u, cy + 0.8 * u), (cx - u, cy + 0.8 * u)], c)
        cv.polygon([(cx - 0.75 * u, cy - 0.2 * u), (cx + 1.1 * u, cy - 0.2 * u), (cx + 0.8 * u, cy + 0.8 * u),
                    (cx - u, cy + 0.8 * u)], bg)
        cv.polygon([(cx - 0.6 * u, cy - 0.05 * u), (cx + 0.9 * u, cy - 0.05 * u), (cx + 0.68 * u, cy + 0.68 * u),
                    (cx - 0.85 * u, cy + 0.68 * u)], c)
    elif kind == "install":  # arrow into a tray
        cv.line([(cx, cy - u), (cx, cy + 0.2 * u)], c, 0.3 * u)
        cv.polygon([(cx - 0.55 * u, cy - 0.05 * u), (cx + 0.55 * u, cy - 0.05 * u), (cx, cy + 0.55 * u)], c)
        cv.line([(cx - u, cy + 0.3 * u), (cx - u, cy + 0.9 * u), (cx + u, cy + 0.9 * u), (cx + u, cy + 0.3 * u)],
                c, 0.22 * u)
    elif kind == "save":  # diskette
        cv.polygon([(cx - u, cy - u), (cx + 0.6 * u, cy - u), (cx + u, cy - 0.6 * u), (cx + u, cy + u),
                    (cx - u, cy + u)], c)
        cv.rect(cx - 0.55 * u, cy - u, cx + 0.45 * u, cy - 0.4 * u, bg)
        cv.rect(cx + 0.1 * u, cy - 0.9 * u, cx + 0.3 * u, cy - 0.5 * u, c)
        cv.rect(cx - 0.65 * u, cy + 0.05 * u, cx + 0.65 * u, cy + 0.85 * u, bg)


def leaf_points(cx, cy, length, width, angle):
    """A leaf outline: two arcs meeting at both tips, turned by angle (degrees)."""
    pts = []
    a = math.radians(angle)
    for k in range(0, 41):
        t = k / 40.0
        x = (t - 0.5) * length
        y = math.sin(t * math.pi) * width / 2
        pts.append((x, y))
    for k in range(40, -1, -1):
        t = k / 40.0
        pts.append(((t - 0.5) * length, -math.sin(t * math.pi) * width / 2))
    return [(cx + x * math.cos(a) - y * math.sin(a), cy + x * math.sin(a) + y * math.cos(a)) for x, y in pts]
