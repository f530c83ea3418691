/*
 * A word-wrapped label that takes no keyboard focus and keeps its caption only as the label's own
 * text.
 */
#include "controls/LabelControl.h"

#include <QMouseEvent>

LabelControl::LabelControl(QWidget* parent, const char* name, int left, int top, int width,
                           int height, const std::string& caption)
    : ClickableLabel(parent) {
    setObjectName(QString::fromLatin1(name));
    setGeometry(left, top, width, height);
    // Captions come from the disc: never interpret them as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    SetCaption(caption);
}

void LabelControl::SetCaption(const std::string& caption) {
    // Bytes that are not valid UTF-8 are replaced in this conversion, so Caption() may return
    // something other than what was set.
    setText(QString::fromStdString(caption));
}

std::string LabelControl::Caption() const {
    return text().toStdString();
}
