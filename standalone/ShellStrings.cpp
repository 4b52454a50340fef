/*
 * Looks up the shell's texts in a constant table by id and language. The language comes from the
 * environment unless the caller gives one, and a text without a translation falls back to English.
 */
#include "ShellStrings.h"

#include <cstdlib>

namespace shell
{
namespace
{
struct ShellString
{
    int id;
    const char* english;
    const char* french; // null: as in English
    const char* japanese;
};

// Searched from top to bottom, so the order and the gaps between ids don't matter, but an id must
// stand here once: the first match wins. The texts of id 116 hold a %d for the caller to fill in,
// which a translation has to keep.
const ShellString kStrings[] = {
    {100, "Standalone", nullptr, nullptr},
    {102, "Circular", "Circulaire", "回転モード"},
    {103, "Circular relative", "Circulaire relatif", "ホスト・アプリ追従モード"},
    {104, "Linear", "Linéaire", "直線モード"},
    {105, "File not found.", "Erreur lors du chargement de l'instrument",
     "ファイルが見つかりません。"},
    {106, "Instrument DLL not found.\nPlease try to reinstall the software.",
     "Impossible de trouver la dll de l'instrument.\nVeuillez réinstaller le logiciel.",
     "DLLファイルが見つかりません。再度ソフトウエアをインストールしてください。"},
    {109, "Error while initializing protocol", "Erreur lors de l'initialisation du protocole ",
     "プロトコル初期化中にエラーが発生しました。\n"},
    {110, "Error while initializing driver", "Erreur lors de l'initialisation du pilote ",
     "ドライバの初期化中にエラーが発生しました。\n"},
    {111, "Configuration", "Configuration", "初期設定"},
    {112, "Audio protocol:", "Protocole audio :", "プロトコル :"},
    {113, "Audio driver: ", "Pilote audio :", "ドライバ : "},
    {114, "Sample rate: ", "Fréquence d'échantillonage :", "サンプリングレイト: "},
    {115, "Knob control type: ", "Contrôle des potentiomètres :", "ノブ・モード : "},
    {116, "Audio latency: %d ms", "Latence audio : %d ms", "遅延設定 : %d ms"},
    {117, "Midi in: ", nullptr, nullptr},
    {118, "Chan: ", nullptr, nullptr},
    {119, "Range: ", nullptr, nullptr},
    {120, "Octave: ", nullptr, nullptr},
    {121, "Out: ", nullptr, nullptr},
    {124, "In:", nullptr, nullptr},
    {131, "This windows has some unsaved changes\nClose it anyway?",
     "Cette fenêtre a été modifiée.\nÊtes-vous sûr de vouloir la fermer ?",
     "設定を保存していません。ウインドウを閉じますか？"},
    {134, "Error setting latency", "Error lors du réglage de la latence", "遅延設定エラー"},
    {57344, "tessaphon", nullptr, nullptr},
};

// compare() cuts the count to the text's length, so a text shorter than start is simply unequal:
// "f" does not start with "fr".
bool startsWith(const std::string& text, const char* start)
{
    return text.compare(0, std::char_traits<char>::length(start), start) == 0;
}
} // namespace

Language languageOf(const std::string& locale)
{
    if (startsWith(locale, "fr"))
        return Language::French;
    if (startsWith(locale, "ja"))
        return Language::Japanese;
    return Language::English;
}

Language userLanguage()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset. The first one with a value decides, even if it names
        // neither French nor Japanese: LC_ALL=C with LANG=fr_FR gives English.
        if (value != nullptr && *value != '\0')
            return languageOf(value);
    }
    return Language::English;
}

const char* shellString(int id, Language language)
{
    for (const ShellString& s : kStrings)
    {
        if (s.id != id)
            continue;
        const char* translated = language == Language::French     ? s.french
                                 : language == Language::Japanese ? s.japanese
                                                                  : nullptr;
        // Id 117 in French has a null entry and so gives "Midi in: ".
        return translated != nullptr ? translated : s.english;
    }
    return "";
}

// Reads the environment again at each call; nothing is cached.
const char* shellString(int id)
{
    return shellString(id, userLanguage());
}
} // namespace shell
