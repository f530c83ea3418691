// Shows message boxes through the real message-box service on whatever screen the platform
// gives (the tests start it on offscreen screens of several sizes) and tells what each box shows.
//
// Usage: ui_box_child < BOXES
//   BOXES: records separated by the byte 0x1E, each an icon letter (N none, C critical,
//   E exclamation, I information, Q question), a letter for the buttons (O OK, Y Yes and No,
//   A Yes, Yes to all, No and Cancel, S Skip, Retry and Cancel), the byte 0x1F, the title, the
//   byte 0x1F and the text.
// For each box, in order, it prints:
//   screen X Y W H          the screen's available area
//   frame X Y W H           the box with its frame
//   label W H MINW HFW      the text's label: its size, the width it needs at least and the
//                           height it needs at its width
//   text TEXT               the text shown, and the text of the details (escaped: "\\" and "\n")
//   details TEXT
//   end

#include "dialogs/QtMessageBoxService.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

namespace {

std::string Escaped(const QString& text) {
    std::string out;
    for (char c : text.toStdString()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

MsgIcon IconOf(char letter) {
    switch (letter) {
    case 'C':
        return MsgIcon::Critical;
    case 'E':
        return MsgIcon::Exclamation;
    case 'I':
        return MsgIcon::Information;
    case 'Q':
        return MsgIcon::Question;
    default:
        return MsgIcon::None;
    }
}

MsgButtons ButtonsOf(char letter) {
    switch (letter) {
    case 'Y':
        return MsgButtons::YesNo;
    case 'A':
        return MsgButtons::YesYesToAllNoCancel;
    case 'S':
        return MsgButtons::SkipRetryCancel;
    default:
        return MsgButtons::Ok;
    }
}

void PrintRect(const char* what, const QRect& r) {
    std::printf("%s %d %d %d %d\n", what, r.x(), r.y(), r.width(), r.height());
}

// Reads the open box, prints what it shows and closes it.
void ReadBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
        std::printf("no box\nend\n");
        return;
    }
    PrintRect("screen", box->screen()->availableGeometry());
    PrintRect("frame", box->frameGeometry());
    const QLabel* label = nullptr;
    for (const QLabel* l : box->findChildren<QLabel*>())
        if (l->text() == box->text() && l->isVisible())
            label = l;
    if (label)
        std::printf("label %d %d %d %d\n", label->width(), label->height(),
                    label->minimumSizeHint().width(), label->heightForWidth(label->width()));
    else
        std::printf("label 0 0 0 0\n");
    std::printf("text %s\n", Escaped(box->text()).c_str());
    std::printf("details %s\nend\n", Escaped(box->detailedText()).c_str());
    std::fflush(stdout);
    box->done(0);
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::string input{std::istreambuf_iterator<char>(std::cin),
                            std::istreambuf_iterator<char>()};
    QtMessageBoxService service;
    for (std::size_t pos = 0; pos < input.size();) {
        std::size_t end = input.find('\x1e', pos);
        if (end == std::string::npos)
            end = input.size();
        const std::string record = input.substr(pos, end - pos);
        pos = end + 1;
        const std::size_t title = 3;
        const std::size_t text = record.find('\x1f', title);
        if (record.size() < title || record[2] != '\x1f' || text == std::string::npos)
            continue;
        QTimer::singleShot(0, ReadBox);
        service.Show({record.substr(title, text - title), record.substr(text + 1),
                      IconOf(record[0]), ButtonsOf(record[1])});
    }
    return 0;
}
