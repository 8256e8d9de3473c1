// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>

// Product names of every length a household's catalogue holds, for the benches' catalogues.
inline constexpr std::array<const char16_t*, 10> kProductNames = {u"牛乳 1000ml",
                                                                  u"ヨーグルト 400g",
                                                                  u"食器用洗剤 詰め替え用 770ml",
                                                                  u"しょうゆ 1L",
                                                                  u"緑茶 2L ペットボトル",
                                                                  u"冷凍うどん 5食入り",
                                                                  u"トイレットペーパー 12ロール ダブル",
                                                                  u"卵 Mサイズ 10個入り",
                                                                  u"食パン 6枚切り",
                                                                  u"ティッシュペーパー 5箱パック 160組"};
