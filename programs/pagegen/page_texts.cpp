#include "page_texts.h"

const char* const LANGUAGE_CODES[LANGUAGE_COUNT + 1] = {"en", "de", "fr", "ja", "zh", nullptr};

namespace {

// The ja and zh bytes were made with iconv (-t SHIFT_JIS, -t GB2312) from the
// text in the comment above them; none holds a backslash or a quote byte, so
// each is safe inside the page's JavaScript string. A hex digit right after a
// byte escape is written as an escape too.
const char* const ALERT_STRS[] = {
    "A connection to the Update Service cannot be established at this time.  Your connection to the Internet may be "
    "disabled or the Update Service may not be available right now.  Please try again later.",
    // Es konnte keine Verbindung zum Update-Service hergestellt werden.  Möglicherweise haben Sie derzeit keine
    // Verbindung zum Internet oder der Update-Service ist zurzeit nicht verfügbar.  Versuchen Sie es später nochmals.
    "Es konnte keine Verbindung zum Update-Service hergestellt werden.  M\xF6glicherweise haben Sie derzeit keine "
    "Verbindung zum Internet oder der Update-Service ist zurzeit nicht verf\xFCgbar.  Versuchen Sie es sp\xE4ter "
    "nochmals. ",
    // Impossible d'établir une connexion au Service de mise à jour en ce moment. Votre connexion Internet est peut-être
    // désactivée ou le Service de mise à jour est actuellement indisponible. Réessayez ultérieurement.
    "Impossible d'\xE9tablir une connexion au Service de mise \xE0 jour en ce moment. Votre connexion Internet est "
    "peut-\xEAtre d\xE9sactiv\xE9\x65 ou le Service de mise \xE0 jour est actuellement indisponible. R\xE9\x65ssayez "
    "ult\xE9rieurement.",
    // 現在、アップデートサービスに接続できません。インターネットへの接続が無効になっているか、アップデートサービスが一時的に停止しています。しばらくしてから再度お試しください。
    "\x8C\xBB\x8D\xDD\x81\x41\x83\x41\x83\x62\x83v\x83\x66\x81[\x83g\x83T\x81["
    "\x83r\x83X\x82\xC9\x90\xDA\x91\xB1\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81\x42\x83\x43\x83\x93\x83^\x81["
    "\x83l\x83\x62\x83g\x82\xD6\x82\xCC\x90\xDA\x91\xB1\x82\xAA\x96\xB3\x8C\xF8\x82\xC9\x82\xC8\x82\xC1\x82\xC4\x82\xA2"
    "\x82\xE9\x82\xA9\x81\x41\x83\x41\x83\x62\x83v\x83\x66\x81[\x83g\x83T\x81["
    "\x83r\x83X\x82\xAA\x88\xEA\x8E\x9E\x93I\x82\xC9\x92\xE2\x8E~"
    "\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42\x82\xB5\x82\xCE\x82\xE7\x82\xAD\x82\xB5\x82\xC4\x82\xA9\x82\xE7"
    "\x8D\xC4\x93x\x82\xA8\x8E\x8E\x82\xB5\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42",
    // 目前无法连接到更新服务。您的 Internet 连接可能已禁用，或者更新服务现在不可用。请稍后再试。
    "\xC4\xBF\xC7\xB0\xCE\xDE\xB7\xA8\xC1\xAC\xBD\xD3\xB5\xBD\xB8\xFC\xD0\xC2\xB7\xFE\xCE\xF1\xA1\xA3\xC4\xFA\xB5\xC4 "
    "Internet "
    "\xC1\xAC\xBD\xD3\xBF\xC9\xC4\xDC\xD2\xD1\xBD\xFB\xD3\xC3\xA3\xAC\xBB\xF2\xD5\xDF\xB8\xFC\xD0\xC2\xB7\xFE\xCE\xF1"
    "\xCF\xD6\xD4\xDA\xB2\xBB\xBF\xC9\xD3\xC3\xA1\xA3\xC7\xEB\xC9\xD4\xBA\xF3\xD4\xD9\xCA\xD4\xA1\xA3",
};

const char* const PROMPT_STRS[] = {
    "Check for updates",
    "Nach Updates suchen",
    // Mises à jour disponibles
    "Mises \xE0 jour disponibles",
    // アップデートの確認
    "\x83\x41\x83\x62\x83v\x83\x66\x81[\x83g\x82\xCC\x8Am\x94\x46",
    // 检查更新
    "\xBC\xEC\xB2\xE9\xB8\xFC\xD0\xC2",
};

const char* const TITLE_STRS[] = {
    "Update Service",
    "Update-Service",
    // Service de mise à jour
    "Service de mise \xE0 jour",
    // アップデートサービス
    "\x83\x41\x83\x62\x83v\x83\x66\x81[\x83g\x83T\x81[\x83r\x83X",
    // 更新服务
    "\xB8\xFC\xD0\xC2\xB7\xFE\xCE\xF1",
};

const char* const ALT_IMAGE_STRS[] = {
    "Software Updates",
    "Software-Updates",
    // Mises à jour logicielles
    "Mises \xE0 jour logicielles",
    // プログラムのアップデート
    "\x83v\x83\x8D\x83O\x83\x89\x83\x80\x82\xCC\x83\x41\x83\x62\x83v\x83\x66\x81[\x83g",
    // 软件更新
    "\xC8\xED\xBC\xFE\xB8\xFC\xD0\xC2",
};

const char* const COPYRIGHT_STRS[] = {
    "Copyright (c) 2026 Nimbrel. All rights reserved.",
    "Copyright (c) 2026 Nimbrel. Alle Rechte vorbehalten.",
    // Copyright (c) 2026 Nimbrel. Tous droits réservés.
    "Copyright (c) 2026 Nimbrel. Tous droits r\xE9serv\xE9s.",
    // Copyright (c) 2026 Nimbrel. 無断転載を禁じます。
    "Copyright (c) 2026 Nimbrel. \x96\xB3\x92\x66\x93]\x8D\xDA\x82\xF0\x8B\xD6\x82\xB6\x82\xDC\x82\xB7\x81\x42",
    // Copyright (c) 2026 Nimbrel. 保留所有权利。
    "Copyright (c) 2026 Nimbrel. \xB1\xA3\xC1\xF4\xCB\xF9\xD3\xD0\xC8\xA8\xC0\xFB\xA1\xA3",
};

}  // namespace

const StringTableEntry StringTable[5] = {
    {STR_ALERT, ALERT_STRS},         {STR_PROMPT, PROMPT_STRS},
    {STR_TITLE, TITLE_STRS},         {STR_IMAGE_CAPTION, ALT_IMAGE_STRS},
    {STR_COPYRIGHT, COPYRIGHT_STRS},
};

const char* getTranslatedString(strid id, langcode lang) { return StringTable[id].texts[lang]; }
