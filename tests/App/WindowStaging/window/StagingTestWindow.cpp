// A Qt window of another application for the staging tests: a titled, coloured window at a
// place and size, optionally of a fixed size or declining input focus (as some tool windows and
// on-screen keyboards do), that stays until it is ended.
//
//   StagingTestWindow <title> <x> <y> <width> <height> [fixed] [nofocus]
//
// It prints the window's number on a line of its own once the window is shown.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s title x y width height [fixed] [nofocus]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QString::fromUtf8(argv[1]));
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0x2a, 0x6f, 0xb0));
    window.setPalette(palette);
    const QRect frame(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                      std::atoi(argv[5]));
    for (int i = 6; i < argc; ++i) {
        if (QByteArray(argv[i]) == "fixed") window.setFixedSize(frame.size());
        if (QByteArray(argv[i]) == "nofocus") window.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    }
    window.setGeometry(frame);
    window.show();
    QTimer::singleShot(0, [&] {
        std::printf("%llu\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
    });
    return app.exec();
}
