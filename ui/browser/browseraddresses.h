// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The program's one setting, chosen when it is built (the cache variable KAIMONOCHO_HOME_PAGE): the page a new
// browser window opens.
inline constexpr char kHomePageAddress[] = KAIMONOCHO_HOME_PAGE;

// The engine's own start page ("ﾎｰﾑ") and search page ("検索"); not settings of the program.
inline constexpr char kEngineStartPage[] = "https://www.yahoo.co.jp/";
inline constexpr char kEngineSearchPage[] = "https://www.google.co.jp/";
