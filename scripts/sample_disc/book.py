"""What the disc is about: the book, its publisher and chapters; and the Windows line ends that
every text file of the disc has."""


BOOK = "Principles of Environmental Science, 4th Edition"
BOOK_SHORT = "Principles of Environmental Science"
AUTHORS = "Margaret L. Hollis and Daniel K. Osei"
ISBN = "978-1-63841-207-6"
PUBLISHER = "Quorvane"
PUBLISHER_WEB = "www.quorvane.com"
BOOK_URL = "www.quorvane.com/lanterra/envsci4e"
SUPPORT_MAIL = "techsupport@quorvane.com"
COPYRIGHT = "Copyright 2019 Quorvane Education. All rights reserved."

CHAPTERS = [
    "Environmental Systems and Sustainability",
    "Ecosystems and Energy Flow",
    "Biodiversity and Conservation",
    "Human Population Dynamics",
]

CRLF = "\r\n"


def crlf(text):
    """Windows line ends, as files written on the mastering PC have."""
    return text.replace("\r\n", "\n").replace("\n", CRLF)
