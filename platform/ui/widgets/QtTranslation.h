#pragma once

class QCoreApplication;
class QTranslator;

namespace ui {

// Loads Qt's own simplified-Chinese texts (file dialogs, colour and font pickers, standard
// buttons, edit menus) from the system's Qt translations and returns the installed translator
// (owned by `app`). Null when they are not installed; Qt's dialogs then stay in English.
QTranslator* installQtTranslation(QCoreApplication& app);

} // namespace ui
