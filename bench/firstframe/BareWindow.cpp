// The reference of the start-up benchmarks: a program that links only the toolkit and shows one
// window of the launcher's size with the launcher's background picture and one text label (any
// window with text pays for the toolkit's fonts before its first frame, as the launcher does).
//
//   qv_bare_window PICTURE
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {

class BackgroundWindow : public QWidget {
public:
    explicit BackgroundWindow(const QString& picture) : pix_(picture) {
        setFixedSize(640, 480);
        auto* text = new QLabel(QStringLiteral("Welcome to the resources for this book"), this);
        text->setGeometry(200, 120, 400, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, pix_); }

private:
    QPixmap pix_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    int qargc = 1;
    QApplication app(qargc, argv);
    BackgroundWindow w(QString::fromLocal8Bit(argv[1]));
    w.show();
    return app.exec();
}
