"""The sample disc, written by scripts/make-sample-disc.

book       the book, its publisher and chapters; Windows line ends
fonts      the font files of pictures and PDF metrics
canvas     drawing at four times the size, the palette, GIF and PNG output
glyphs     the buttons' symbols and the publisher's leaf
branding   the window's background picture and the disc's icon
buttons    the pictures of the buttons, plain and highlighted
figures    the image library's charts and photograph
documents  the document model and its PDF, RTF, text and HTML renderers
manual     the Instructor's Manual texts
teaching   slide outlines, test banks, labs, syllabi, course calendar
datasets   the teaching data sets
web        the help page, companion-site guide, study guide, installer stand-ins
ini        QV_Resources.ini and autorun.inf
contents   every file of the disc by its path
writing    writing the folder with fixed permissions and times
cli        the command line
"""
