// The three-language texts the sequencer shows on the message lines, kept in one
// place so the window's text check can show each of them.
#pragma once

namespace ravset::link {

// Each text starts with "###" and parts its English, German and Czech variants with "##". LangPart
// picks variant n by skipping n separators, so every text must keep the same order of variants.
inline constexpr const char* kTextChecking = "###Checking:##Geräteprüfung:##Kontrola jednotky:";
inline constexpr const char* kTextCheckingOk =
    "###Checking: OK##Geräteprüfung: OK##Kontrola jednotky: OK";
inline constexpr const char* kTextCheckingError =
    "###Checking error !##Geräteprüfung Fehler !##Chyba kontroly jednotky !";
inline constexpr const char* kTextRead = "###Read:##Lesen:##Čtení:";
inline constexpr const char* kTextReadError = "###Read error !##Lesefehler !##Chyba čtení !";
inline constexpr const char* kTextVerify = "###Verify:##Vergleichen:##Verifikace:";
inline constexpr const char* kTextVerifyOk = "###Verify: OK##Vergleichen: OK##Verifikace: OK";
inline constexpr const char* kTextVerifyError =
    "###Verify error !##Vergleichsfehler !##Chyba verifikace !";
inline constexpr const char* kTextProgram = "###Program device:##Programmieren:##Programování:";
inline constexpr const char* kTextSaving = "###Saving:##Speichern:##Ukládání:";
inline constexpr const char* kTextProgramOk =
    "###Program device: OK##Programmieren: OK##Programování: OK";
inline constexpr const char* kTextNoConnection =
    "###No connection with PC...##Keine Verbindung zum PC...##Není spojení s PC...";
// A text without the "###" start would be shown whole by LangPart, in every language alike.
inline constexpr const char* kTextNone = "###none##kain##žádný";

}  // namespace ravset::link
