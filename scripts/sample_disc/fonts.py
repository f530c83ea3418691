"""The fonts that draw the pictures and measure the PDF text (Debian's fonts-liberation and
fonts-dejavu-core)."""

from PIL import ImageFont


FONT_DIR = "/usr/share/fonts/truetype"
SANS = f"{FONT_DIR}/liberation/LiberationSans-Regular.ttf"
SANS_B = f"{FONT_DIR}/liberation/LiberationSans-Bold.ttf"
SERIF_B = f"{FONT_DIR}/liberation/LiberationSerif-Bold.ttf"
DEJAVU_B = f"{FONT_DIR}/dejavu/DejaVuSans-Bold.ttf"


def font(path, size):
    return ImageFont.truetype(path, size)
