"""Documents: one small model (title, subtitle, blocks) written out as PDF, RTF, text or HTML.

Blocks: ("h", heading), ("p", paragraph), ("li", list item), ("q", question line),
("pre", preformatted line).
"""

import textwrap

from .book import AUTHORS, BOOK, COPYRIGHT, CRLF, ISBN, crlf
from .fonts import SANS, SANS_B, font


class Doc:
    def __init__(self, title, subtitle, blocks):
        self.title = title
        self.subtitle = subtitle
        self.blocks = blocks


# Liberation Sans has the advance widths of Helvetica, so it measures the PDF's text exactly.
_PDF_METRICS = {"F1": font(SANS, 1000), "F2": font(SANS_B, 1000)}


def pdf_text_width(text, face, size):
    return _PDF_METRICS[face].getlength(text) * size / 1000.0


def pdf_wrap(text, face, size, width):
    lines, line = [], ""
    for word in text.split(" "):
        trial = word if not line else line + " " + word
        if pdf_text_width(trial, face, size) <= width or not line:
            line = trial
        else:
            lines.append(line)
            line = word
    lines.append(line)
    return lines


def pdf_string(text):
    raw = text.encode("cp1252")
    out = bytearray(b"(")
    for b in raw:
        if b in b"()\\":
            out += b"\\" + bytes([b])
        elif b < 32 or b > 126:
            out += b"\\%03o" % b
        else:
            out.append(b)
    out += b")"
    return bytes(out)


def render_pdf(doc):
    """A small valid PDF 1.4 file: Helvetica text, Letter pages, a correct xref table."""
    page_w, page_h, margin = 612, 792, 72
    width = page_w - 2 * margin
    pages = [[]]
    y = page_h - margin

    def place(face, size, lead, text, x=margin, color=(0, 0, 0)):
        nonlocal y
        if y - lead < margin + 24:
            pages.append([])
            y = page_h - margin
        y -= lead
        pages[-1].append((face, size, x, y, color, text))

    for line in pdf_wrap(doc.title, "F2", 20, width):
        place("F2", 20, 24, line, color=(0.09, 0.37, 0.38))
    if doc.subtitle:
        for line in pdf_wrap(doc.subtitle, "F1", 12, width):
            place("F1", 12, 16, line, color=(0.3, 0.3, 0.3))
    y -= 10
    for kind, text in doc.blocks:
        if kind == "h":
            y -= 8
            for line in pdf_wrap(text, "F2", 13, width):
                place("F2", 13, 17, line, color=(0.09, 0.37, 0.38))
            y -= 2
        elif kind == "li":
            for i, line in enumerate(pdf_wrap(text, "F1", 11, width - 18)):
                if i == 0:
                    place("F1", 11, 15, "\u2022", x=margin + 4)
                    y += 15
                place("F1", 11, 15, line, x=margin + 18)
        elif kind == "pre":
            place("F1", 10, 13, text, x=margin + 18)
        elif kind == "q":
            for line in pdf_wrap(text, "F1", 11, width):
                place("F1", 11, 15, line)
        else:
            for line in pdf_wrap(text, "F1", 11, width):
                place("F1", 11, 15, line)
            y -= 6

    objects = []  # index i holds object number i + 1

    def add(body):
        objects.append(body)
        return len(objects)

    catalog = add(None)
    page_tree = add(None)
    f1 = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    f2 = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>")
    info = add(b"<< /Title " + pdf_string(doc.title) + b" /Author " + pdf_string(AUTHORS)
               + b" /Creator (Quorvane Lanterra) /Producer (Quorvane Lanterra) >>")
    page_ids = []
    for number, items in enumerate(pages, start=1):
        ops = []
        for face, size, x, yy, color, text in items:
            ops.append(b"%.2f %.2f %.2f rg BT /%s %d Tf %.2f %.2f Td %s Tj ET"
                       % (color[0], color[1], color[2], face.encode(), size, x, yy, pdf_string(text)))
        footer = f"{BOOK}  |  Instructor Resources  |  Page {number} of {len(pages)}"
        ops.append(b"0.45 0.45 0.45 rg BT /F1 8 Tf %d %d Td %s Tj ET" % (margin, 40, pdf_string(footer)))
        ops.append(b"0.09 0.37 0.38 RG 0.8 w %d 52 m %d 52 l S" % (margin, page_w - margin))
        stream = b"\n".join(ops)
        content_id = add(b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream")
        page_ids.append(add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d] /Contents %d 0 R "
                            b"/Resources << /Font << /F1 %d 0 R /F2 %d 0 R >> >> >>"
                            % (page_tree, page_w, page_h, content_id, f1, f2)))
    objects[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % page_tree
    kids = b" ".join(b"%d 0 R" % p for p in page_ids)
    objects[page_tree - 1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, len(page_ids))

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n" % (len(objects) + 1)
    out += b"0000000000 65535 f \n"
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, catalog, info, xref)
    return bytes(out)


def rtf_escape(text):
    out = []
    for ch in text:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ch == "\u2022":
            out.append("\\bullet ")
        elif ord(ch) > 126:
            out.append("\\'%02x" % ch.encode("cp1252")[0])
        else:
            out.append(ch)
    return "".join(out)


def render_rtf(doc):
    """Rich Text: Word and every other word processor open it, also when it is named .doc."""
    lines = [
        "{\\rtf1\\ansi\\ansicpg1252\\deff0",
        "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset0 Times New Roman;}}",
        "{\\colortbl;\\red23\\green94\\blue98;\\red80\\green80\\blue80;}",
        "{\\info{\\title " + rtf_escape(doc.title) + "}{\\author " + rtf_escape(AUTHORS)
        + "}{\\company Quorvane Education}}",
        "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440",
        "{\\footer\\pard\\qc\\f0\\fs16\\cf2 " + rtf_escape(BOOK) + " - Instructor Resources\\par}",
        "\\pard\\sa120\\f0\\fs36\\b\\cf1 " + rtf_escape(doc.title) + "\\b0\\cf0\\par",
    ]
    if doc.subtitle:
        lines.append("\\pard\\sa240\\f0\\fs24\\cf2 " + rtf_escape(doc.subtitle) + "\\cf0\\par")
    for kind, text in doc.blocks:
        if kind == "h":
            lines.append("\\pard\\sb240\\sa120\\keepn\\f0\\fs26\\b\\cf1 " + rtf_escape(text) + "\\b0\\cf0\\par")
        elif kind == "li":
            lines.append("\\pard\\fi-360\\li720\\sa60\\f1\\fs22 \\bullet\\tab " + rtf_escape(text) + "\\par")
        elif kind == "pre":
            lines.append("\\pard\\li720\\sa0\\f0\\fs20 " + rtf_escape(text) + "\\par")
        elif kind == "q":
            lines.append("\\pard\\li360\\sa40\\f1\\fs22 " + rtf_escape(text) + "\\par")
        else:
            lines.append("\\pard\\sa160\\f1\\fs22 " + rtf_escape(text) + "\\par")
    lines.append("}")
    return (CRLF.join(lines) + CRLF).encode("ascii")


def render_txt(doc, width=76):
    out = [doc.title, "=" * min(len(doc.title), width)]
    if doc.subtitle:
        out.append(doc.subtitle)
    out.append("")
    for kind, text in doc.blocks:
        if kind == "h":
            out += ["", text, "-" * len(text)]
        elif kind == "li":
            out += textwrap.wrap(text, width, initial_indent="  * ", subsequent_indent="    ")
        elif kind == "pre":
            out.append("    " + text)
        elif kind == "q":
            out += textwrap.wrap(text, width, subsequent_indent="     ")
        else:
            out += textwrap.wrap(text, width) + [""]
    while out and out[-1] == "":
        out.pop()
    return (CRLF.join(out) + CRLF).encode("utf-8")


def html_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


HTML_STYLE = """body { font-family: Arial, Helvetica, sans-serif; font-size: 14px; color: #222;
       max-width: 760px; margin: 24px auto; padding: 0 16px; line-height: 1.45; }
h1 { color: #165e62; font-size: 24px; margin-bottom: 4px; }
h2 { color: #165e62; font-size: 17px; border-bottom: 2px solid #d6e9e1; padding-bottom: 3px; margin-top: 28px; }
p.sub { color: #555; margin-top: 0; }
table { border-collapse: collapse; margin: 8px 0 16px; }
th, td { border: 1px solid #c6ddd4; padding: 5px 10px; text-align: left; vertical-align: top; }
th { background: #e6f1ec; }
.foot { color: #777; font-size: 12px; border-top: 1px solid #ddd; margin-top: 32px; padding-top: 8px; }
kbd { background: #f1f4f2; border: 1px solid #ccc; border-radius: 3px; padding: 0 4px; }"""


def html_page(title, body_html):
    page = f"""<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>{html_escape(title)}</title>
<style>
{HTML_STYLE}
</style>
</head>
<body>
{body_html.strip()}
<p class="foot">{html_escape(BOOK)} &middot; ISBN {ISBN}<br>{html_escape(COPYRIGHT)}</p>
</body>
</html>
"""
    return crlf(page).encode("utf-8")


def render_html(doc):
    parts = [f"<h1>{html_escape(doc.title)}</h1>"]
    if doc.subtitle:
        parts.append(f'<p class="sub">{html_escape(doc.subtitle)}</p>')
    in_list = False
    for kind, text in doc.blocks:
        if kind == "li" and not in_list:
            parts.append("<ul>")
            in_list = True
        if kind != "li" and in_list:
            parts.append("</ul>")
            in_list = False
        if kind == "h":
            parts.append(f"<h2>{html_escape(text)}</h2>")
        elif kind == "li":
            parts.append(f"<li>{html_escape(text)}</li>")
        elif kind == "pre":
            parts.append(f"<pre>{html_escape(text)}</pre>")
        else:
            parts.append(f"<p>{html_escape(text)}</p>")
    if in_list:
        parts.append("</ul>")
    return html_page(doc.title, "\n".join(parts))
