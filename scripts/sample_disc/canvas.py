"""Drawing pictures. Shapes are drawn at SS times the size and scaled down (smooth edges); text is
drawn afterwards at the final size, where the font renderer smooths it itself. Every picture of the
window ends as a palette GIF, as the launcher's discs carry them; figures end as PNG."""

import io

from PIL import Image, ImageDraw

from .fonts import font


SS = 4

DEEP = (22, 94, 98)        # deep teal: logo, bars, highlighted buttons
TEAL = (47, 133, 128)
LEAF = (118, 170, 84)
HEADER = (241, 246, 242)
COLUMN = (221, 236, 229)
COLUMN_EDGE = (190, 216, 205)
AMBER = (244, 182, 70)
INK = (24, 70, 72)
WHITE = (255, 255, 255)


class Canvas:
    """An RGB (or, given a colour with alpha, RGBA) picture drawn at SS times its size; coordinates are given at the final size."""

    def __init__(self, w, h, color):
        self.w, self.h = w, h
        self.img = Image.new("RGBA" if len(color) == 4 else "RGB", (w * SS, h * SS), color)
        self.d = ImageDraw.Draw(self.img)

    @staticmethod
    def s(v):
        return round(v * SS)

    def box(self, x0, y0, x1, y1):
        return [self.s(x0), self.s(y0), self.s(x1) - 1, self.s(y1) - 1]

    def rect(self, x0, y0, x1, y1, fill, radius=0, outline=None, width=1):
        if radius:
            self.d.rounded_rectangle(self.box(x0, y0, x1, y1), radius=self.s(radius), fill=fill,
                                     outline=outline, width=self.s(width) if outline else 0)
        else:
            self.d.rectangle(self.box(x0, y0, x1, y1), fill=fill, outline=outline,
                             width=self.s(width) if outline else 0)

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1):
        self.d.ellipse(self.box(x0, y0, x1, y1), fill=fill, outline=outline,
                       width=self.s(width) if outline else 0)

    def circle(self, cx, cy, r, fill=None, outline=None, width=1):
        self.ellipse(cx - r, cy - r, cx + r, cy + r, fill=fill, outline=outline, width=width)

    def polygon(self, points, fill):
        self.d.polygon([(self.s(x), self.s(y)) for x, y in points], fill=fill)

    def line(self, points, fill, width=1):
        self.d.line([(self.s(x), self.s(y)) for x, y in points], fill=fill, width=self.s(width),
                    joint="curve")

    def arc(self, cx, cy, r, start, end, fill, width=1):
        self.d.arc(self.box(cx - r, cy - r, cx + r, cy + r), start, end, fill=fill, width=self.s(width))

    def done(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def draw_text(img, xy, text, face, size, fill, anchor="la"):
    ImageDraw.Draw(img).text(xy, text, font=font(face, size), fill=fill, anchor=anchor)


def gif_bytes(img, colors=256):
    pal = img.quantize(colors=colors, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    buf = io.BytesIO()
    pal.save(buf, format="GIF", optimize=False)
    return buf.getvalue()


def png_bytes(img):
    buf = io.BytesIO()
    img.quantize(colors=128, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE).save(
        buf, format="PNG", optimize=True)
    return buf.getvalue()
