#pragma once

#include <QString>

// The user interface in the user's language: Veltrix's own translation and Qt's (standard
// dialogs, the command-line parser's texts) for the first of the user's languages that has one.
//
// The languages are QLocale::system().uiLanguages(), which honour LANGUAGE (a list such as
// "fr:de"), then LC_ALL, LC_MESSAGES and LANG. English, the language of the sources, ends the
// search: "en:fr" keeps the English texts.
// Threads: call once from main(), after the QCoreApplication exists and before any text is made.
class Translations {
public:
    Translations() = delete;

    // Installs the translators found; answers the language loaded ("fr"), or empty for English.
    static QString install();
    // What install loaded, empty before it or for English.
    static QString loadedLanguage();

    // Where the .qm files lie: share/veltrix/translations beside the program's bin/ folder, the
    // same in the build tree and installed.
    static QString folder();
};
