// A library preloaded into the installed launcher by scripts/check-package (LD_PRELOAD), so
// that the check runs the installed program itself, unchanged. Once the launcher's event loop
// runs, it writes to the folder named by QV_VIEW_PROBE_OUT:
//   windows.txt  one line per visible top-level window: its class, object name and title,
//                and for a message box its text;
//   home.png     the main window (frmMainForm) as drawn;
// then ends the launcher with exit status 0.
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

namespace {

void Report() {
    const QString out = QString::fromLocal8Bit(qgetenv("QV_VIEW_PROBE_OUT"));
    QFile list(out + QStringLiteral("/windows.txt"));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Text))
        std::_Exit(3);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        QString line = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('\t') +
                       w->objectName() + QLatin1Char('\t') + w->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(w))
            line += QLatin1Char('\t') + box->text();
        list.write(line.toUtf8() + '\n');
        if (w->objectName() == QLatin1String("frmMainForm"))
            w->grab().save(out + QStringLiteral("/home.png"));
    }
    list.close();
    // Ends a message box's own event loop, if one runs, and then the launcher's main loop.
    QCoreApplication::exit(0);
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
}

void Start() {
    if (qEnvironmentVariableIsEmpty("QV_VIEW_PROBE_OUT"))
        return;
    // Late enough for start-up to have shown the window and any message box it opens.
    QTimer::singleShot(500, [] { Report(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)
