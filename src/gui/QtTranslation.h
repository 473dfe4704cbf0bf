#pragma once

// Qt's own texts in Bulgarian, as the program's are: the file dialog, the
// print dialog, the print preview and its tool tips, the entries' context
// menus. The translation is Qt's, from the system's Qt translations
// (Debian's qt6-translations-l10n); where it is missing, Qt's texts stay
// English and the program works as before. Installed on the application
// object, which must exist; true when the translation was found.
bool installQtTranslation();
