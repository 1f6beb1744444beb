// The reference of the start-up benchmark: an empty Qt Widgets window of the program's size,
// timed to its first painted frame the same way as the program.
#include "host/app_identity.h"
#include "host/first_frame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

int main(int argc, char *argv[])
{
    QElapsedTimer started;
    started.start();
    QApplication app(argc, argv);
    QWidget window;
    window.resize(veltora::host::kInitialWidth, veltora::host::kInitialHeight);
    new veltora::host::FirstFrameExit(&window, started);
    window.show();
    return app.exec();
}
