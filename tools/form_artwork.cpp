// zk_form_artwork: draws the claim form's artwork and writes it as the image
// file the printer draws under the form lines ("A1585.ZKX", PNG data).
//   zk_form_artwork OUTPUT [DOTS_PER_INCH]
#include <cstdlib>
#include <iostream>

#include <QGuiApplication>

#include "viewer/qt_claim_form.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: zk_form_artwork OUTPUT [DOTS_PER_INCH]\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int dots_per_inch = argc == 3 ? std::atoi(argv[2]) : 200;
    if (dots_per_inch < 50 || dots_per_inch > 1200) {
        std::cerr << "zk_form_artwork: dots per inch from 50 to 1200\n";
        return 2;
    }
    if (!zk::viewer::draw_form_artwork(dots_per_inch)
             .save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::cerr << "zk_form_artwork: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
