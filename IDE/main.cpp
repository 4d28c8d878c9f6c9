#include "IDE/core/EditorTexts.h"
#include "IDE/editor/EditorReferences.h"
#include "IDE/platform/DesktopServices.h"
#include "IDE/window/TWorkbookMainForm.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The factory exists before the application object, as every page needs it.
    mb::EditorFactory();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MallowbrineEditor"));
    mb::useDesktopIconTheme();
    int result = 0;
    {
        mb::TWorkbookMainForm window(QApplication::arguments().mid(1));
        window.show();
        result = QApplication::exec();
    }
    return result;
}
