#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpus of every fuzz target into corpus/<target>/. Run it again after changing a seed here; the
fuzzers add what they find on their own (scripts/fuzz.sh keeps that in build-fuzz, not here)."""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTHS = (10, 30, 50, 20)
NAN = float("nan")
INF = float("inf")
# Days from 1899-12-30 to 0001-01-01 and to 9999-12-31.
FIRST_DAY = -693593
LAST_DAY = 2958465


def sjis(text):
    return text.encode("cp932")


def field(value, width):
    """A text as the program writes it (space-filled), or raw bytes as another program may leave them (zero-filled)."""
    if isinstance(value, str):
        return sjis(value)[:width].ljust(width, b" ")
    return value[:width].ljust(width, b"\0")


def record(category="", maker="", name="", store="", average=0, lowest=0, stock=0, aux=0.0, start=0.0, total=0,
           today_count=0, today_price=0, amount=0, aux_bits=None):
    texts = b"".join(field(v, w) for v, w in zip((category, maker, name, store), WIDTHS))
    aux_bytes = struct.pack("<Q", aux_bits) if aux_bits is not None else struct.pack("<d", aux)
    data = texts + struct.pack("<hhh", average, lowest, stock) + aux_bytes + struct.pack("<d", start)
    data += struct.pack("<hhhh", total, today_count, today_price, amount)
    assert len(data) == 140
    return data


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


MARKUP = ["<img src=/dev/zero>", "<b>太字</b>名", "&amp;", "<img src=FIFO>", "<a href=x>牛乳</a>"]

SAMPLE = record("食品", "明治", "牛乳", "スーパー", 100, 95, 2, 37930.0, 37930.375, 3, 0, 0, 300)
FOREIGN_TODAY = record("日用品雑貨", "花王", "洗剤", "薬局", 300, 280, 1, 0.0, 40000.0, 4, 2, 290, 1200)


def cp932_seeds():
    # The first byte is the field width the input is also cut to.
    seeds = {
        "ascii": b"\x0aABC 123 \\~",
        "japanese": b"\x0b" + sjis("日用品雑貨類"),
        "halfwidth_kana": b"\x06" + sjis("ｶﾞｷﾞｸﾞ"),
        "nec_ibm": b"\x14" + bytes([0x87, 0x40, 0x87, 0x90, 0xED, 0x40, 0xFA, 0x40, 0xFA, 0x55, 0xEE, 0xFC]),
        "lone_lead_at_end": b"\x0a" + b"ABCDEFGHI\x82",
        "lead_then_ascii": b"\x05" + b"\x82A\x81\x20\xe0\x0d\x0a",
        "undefined": b"\x08" + bytes([0x80, 0xA0, 0xFD, 0xFE, 0xFF, 0x85, 0x40, 0xEB, 0x9F, 0x81, 0xFD]),
        "zero_inside": b"\x0a" + b"AB\0CD" + sjis("名\0前"),
        "split_at_width": b"\x0a" + sjis("ABCDEFGHI日本"),
        "width_zero": b"\x01" + sjis("牛乳"),
        "utf16_surrogates": b"\x00" + "A😀\ud83d".encode("utf-16-le", "surrogatepass") + b"\0\0" + "¥‖～".encode("utf-16-le"),
    }
    # Read as UTF-16 from the first byte on: a lone high surrogate after a pair with the same high half, and a lone
    # high and a lone low surrogate apart in the text.
    seeds["lost_lone_surrogate_after_pair"] = "😀".encode("utf-16-le") + b"\x3d\xd8" + "A".encode("utf-16-le")
    seeds["lost_lone_surrogates_apart"] = b"\x3d\xd8" + "x".encode("utf-16-le") + b"\x00\xde"
    # Characters stored in Windows' forms, beside ones written as "?" and a "?" of the text's own.
    seeds["kept_windows_forms"] = "10時〜12時 −‖¢£¬¥\\é?\ufffd".encode("utf-16-le")
    for i, text in enumerate(MARKUP):
        seeds[f"markup_{i}"] = b"\x33" + sjis(text)
    for name, data in seeds.items():
        write("cp932", name, data)


def conversion_seeds():
    texts = ["108", "33.3333333333333", "-2.5", "1E+20", "1D3", "&H7FFF", "&O777", "&hFFFFFFFFFFFFFFFFFFFF", "1,234",
             " 12\t", " 1 2\n3", "2.5", "3.5", "32767.5", "-32768.5", "2147483647.5", "1e-400", "1e400",
             "1.79769313486232E+308", "1.7976931348623157E308", "NaN", "INF", "-0", ".5", "1.", "+",
             "2003/11/05", "2003/11/05 9:07:00", "2003-1-5 9:7", "2003年11月5日", "0:00:00", "23:59:59", "0",
             "9999/12/31 23:59:59", "0001/01/01", "0001/01/01 12:00", "1899/12/29 6:00", "2003/02/29",
             "2003/11/05  9:07", "&amp;", "<b>太字</b>名", "１２３", "1\u00000", "9223372036854775807\n0",
             "9223372036854775807\n1", "-9223372036854775808\n-1", "12 3\n1,000", "9.2233720368547758E18\n0"]
    for i, text in enumerate(texts):
        write("conversions", f"text_{i:02}", text.encode("utf-8", "surrogatepass"))
    numbers = {"nan": NAN, "inf": INF, "minus_inf": -INF, "before_zero": -1.25, "minus_half": -0.5,
               "after_9999": float(LAST_DAY + 1), "before_year_1": float(FIRST_DAY - 1), "max": 1.7976931348623157e308,
               "tiny": 5e-324, "third": 1 / 3, "midnight_carry": 37930.999999999, "last_second": LAST_DAY + 0.9999999}
    for name, value in numbers.items():
        write("conversions", f"double_{name}", struct.pack("<d", value))


def catalogue_seeds():
    seeds = {
        "empty": b"",
        "one": SAMPLE,
        "tail_150": SAMPLE + b"ABCDEFGHIJ",
        "never_written": bytes(140),
        "two_pages": b"".join(record(name=f"品{i}", average=i * 10, stock=i - 2) for i in range(12)),
        "nan_inf_dates": record(name="NaN", aux=NAN, start=INF) + record(name="Inf", aux=-INF, start=NAN),
        "nan_payload": record(name="payload", aux_bits=0x7FF4000000000123),
        "outside_years": record(aux=float(LAST_DAY + 1), start=float(FIRST_DAY - 1)) + record(aux=1e300, start=-1e300),
        "zero_inside_text": record(category=b"AB\0CD", maker=sjis("名\0前"), name=b"\0rest", store=b"X\0"),
        "lone_lead_at_field_end": record(category=b"ABCDEFGHI\x82", maker=sjis("日本") + b"\x81",
                                         name=b"\x82" * 50, store=b"\xfc" * 20),
        "undefined_bytes": record(name=bytes([0x80, 0xA0, 0xFD, 0xFE, 0xFF, 0x85, 0x40, 0xEB, 0x9F])),
        "limits": record(average=-32768, lowest=32767, stock=-1, total=32767, today_count=-32768, amount=32767),
        "foreign_today_slots": FOREIGN_TODAY,
    }
    seeds["markup_names"] = b"".join(record(name=text, maker=text, category=text[:5], store=text) for text in MARKUP)
    for name, data in seeds.items():
        write("catalogue", name, data)


def linefile_seeds():
    seeds = {
        "empty": b"",
        "crlf": sjis("食品\r\n日用品\r\n"),
        "lf_only": b"a\nb\n\nc",
        "cr_only": b"a\rb\r\r",
        "no_last_end": sjis("b\r\na\r\n\r\n店"),
        "zero_inside": b"AB\0CD\r\n" + sjis("名\0前") + b"\r\n\0\r\n",
        "lead_before_line_end": b"ABC\x82\r\nDEF\x81\nGHI\xe0",
        "lead_zero_trail": b"\x82\0\xa0\r\n",
        "cr_zero_lf": b"a\r\0\nb",
        "spaces": b"  \r\n \t \r\n",
        "undefined": bytes([0x80, 0xA0, 0xFD, 0xFE, 0xFF, 0x85, 0x40, 0x0d, 0x0a]),
        "markup": b"".join(sjis(t) + b"\r\n" for t in MARKUP),
        "shopping": sjis(" 残り1   平均価格108  牛乳\r\n 予算合計  108円\r\n"),
    }
    for name, data in seeds.items():
        write("linefile", name, data)


BOXES = ["recordNo", "category", "maker", "productName", "store", "average", "lowest", "stock", "auxDate",
         "startDate", "totalCount", "todayCount", "todayUnitPrice", "totalAmount"]


def write_seed(name, shown, catalogue, **boxes):
    """`shown` is the record the screen shows (1-based, as the fuzz target picks it); boxes not named keep its texts."""
    texts = [""] * len(BOXES)
    mask = 0
    for box, text in boxes.items():
        i = BOXES.index(box)
        texts[i] = text
        mask |= 1 << i
    count = len(catalogue) // 140
    assert 1 <= shown <= count + 1
    header = struct.pack("<BHH", shown - 1, mask, len(catalogue))
    write("write", name, header + catalogue + "\n".join(texts).encode("utf-8", "surrogatepass"))


def write_seeds():
    empty = b""
    # The purchase worked through in the bookkeeping: lowest 95, stock 2, 3 bought for 300, then 2 at 120.
    write_seed("purchase", 1, SAMPLE, todayCount="2", todayUnitPrice="120")
    write_seed("first_purchase_appends", 1, empty, recordNo="1", category="食品", maker="明治", productName="牛乳",
               store="スーパー", average="0", lowest="0", stock="0", auxDate="0", startDate="2003/11/05",
               totalCount="0", todayCount="3", todayUnitPrice="150", totalAmount="0")
    write_seed("nan_hidden_date", 1, record(name="NaN", aux=NAN, start=37930.0, stock=1, total=1, amount=100,
                                            average=100, lowest=100), todayCount="1", todayUnitPrice="90")
    write_seed("inf_hidden_date", 2, record(aux=INF) + record(aux=-INF, start=37930.0), todayCount="1",
               todayUnitPrice="10")
    write_seed("nan_payload_hidden_date", 1, record(aux_bits=0x7FF4000000000123, start=37930.0), todayCount="1",
               todayUnitPrice="10")
    write_seed("hidden_date_outside_years", 1, record(aux=float(LAST_DAY + 1), start=37930.0), todayCount="1",
               todayUnitPrice="10")
    write_seed("hidden_date_with_fraction", 1, record(aux=37930.123456789, start=37930.0), todayCount="1",
               todayUnitPrice="10")
    write_seed("start_date_not_a_date", 1, record(start=NAN), todayCount="1", todayUnitPrice="10")
    write_seed("start_date_typed_wrong", 1, SAMPLE, startDate="2003/13/45", todayCount="1", todayUnitPrice="10")
    write_seed("zero_character_in_texts", 1, SAMPLE, category="AB\0CD", maker="名\0前", productName="\0牛乳",
               store="A" * 19 + "\0B")
    write_seed("markup_names", 1, SAMPLE, productName="<img src=/dev/zero>", maker="<b>太字</b>名", store="&amp;",
               category="<b>")
    write_seed("split_at_field_end", 1, SAMPLE, category="ABCDEFGHI日", productName="日" * 30, store="ｱ" * 25)
    write_seed("unmappable", 1, SAMPLE, productName="😀\ud83d\ufffd€", maker="¥‖～")
    write_seed("zero_bytes_in_stored_texts", 1, record(category=b"AB\0CD", name=b"\0rest", start=37930.0),
               todayCount="1", todayUnitPrice="10")
    write_seed("lone_lead_in_stored_texts", 1, record(category=b"ABCDEFGHI\x82", name=b"\x82" * 50, start=37930.0),
               todayCount="1")
    write_seed("foreign_today_slots", 1, FOREIGN_TODAY)
    write_seed("record_box_negative", 1, SAMPLE, recordNo="-1", todayCount="1", todayUnitPrice="100")
    write_seed("record_box_zero", 1, SAMPLE, recordNo="0")
    write_seed("record_box_half", 2, SAMPLE + SAMPLE + SAMPLE, recordNo="2.5")
    write_seed("record_box_past_count", 3, SAMPLE * 3, recordNo="3.2")
    write_seed("record_box_huge", 1, SAMPLE, recordNo="1e300")
    write_seed("record_box_hex", 2, SAMPLE * 2, recordNo="&H2")
    write_seed("over_the_tail", 2, SAMPLE + b"partial record", todayCount="1", todayUnitPrice="10")
    write_seed("amount_overflows", 1, SAMPLE, todayCount="100", todayUnitPrice="400")
    write_seed("count_sum_zero", 1, SAMPLE, todayCount="-3", todayUnitPrice="100")
    write_seed("cleared", 1, SAMPLE, category="", maker="", productName="", store="", lowest="0", stock="0",
               auxDate="0", startDate="0", totalCount="0", todayCount="0", todayUnitPrice="0", totalAmount="0",
               average="0")
    write_seed("average_half_even", 1, record(stock=1, total=1, amount=100, average=100, lowest=100, start=37930.0),
               todayCount="1", todayUnitPrice="101")
    write_seed("limits", 1, record(average=-32768, lowest=32767, stock=-1, total=32767, amount=32767, start=0.0),
               todayCount="0")


HISTORY_HEADER = "\ufeff日時,レコード番号,分類,メーカー,品名,店舗,購入数,単価,金額\r\n".encode("utf-8")
MILK = '2026-12-01T10:00:00,1,"食品","明治","牛乳","駅前店",2,98,196\r\n'.encode("utf-8")
BREAD = "2026-11-30T18:30:05,2,食品,山崎,食パン,,-1,120.5,-120.5\r\n".encode("utf-8")


def history_seeds():
    seeds = {
        "as_written": HISTORY_HEADER + MILK + BREAD,
        "empty": b"",
        "only_header": HISTORY_HEADER,
        "no_last_line_end": HISTORY_HEADER + MILK + BREAD[:-2],
        "quote_left_open": HISTORY_HEADER + MILK.replace(b'"\xe9\xa7\x85', b"\xe9\xa7\x85") + BREAD + MILK,
        "quoted_line_end": HISTORY_HEADER + MILK.replace("牛乳".encode("utf-8"), "牛\r\n乳".encode("utf-8")),
        "shift_jis": sjis("日時,レコード番号,分類,メーカー,品名,店舗,購入数,単価,金額\r\n"
                          "2026/12/01 10:00,1,食品,明治,牛乳,駅前店,2,98,196\r\n"),
        "columns_and_numbers": HISTORY_HEADER + b"2026-12-01T10:00:00,1,a,b,c,d,2,98\r\n"
                               + b"2026-12-01T10:00:00,1,a,b,c,d,x,98,1\r\n2026-13-01T10:00:00,1,a,b,c,d,1,1,1\r\n"
                               + b'2026-12-01T10:00:00,0,a,b,c,d,1,"1,000",1e400\r\n' + MILK,
        "lone_cr_and_lf": HISTORY_HEADER + MILK.replace(b"\r\n", b"\r") + BREAD.replace(b"\r\n", b"\n") + b"\r",
        "open_quote_at_end": HISTORY_HEADER + MILK + b'2026-12-01T10:00:00,1,"abc',
    }
    for name, data in seeds.items():
        write("history", name, data)


if __name__ == "__main__":
    assert math.isnan(NAN)
    cp932_seeds()
    conversion_seeds()
    catalogue_seeds()
    linefile_seeds()
    write_seeds()
    history_seeds()
