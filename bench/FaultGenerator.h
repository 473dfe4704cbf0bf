#pragma once

#include "records/RecordCodec.h"

#include <QString>
#include <optional>

// Two kinds of text:
// - Plain: Bulgarian texts with some Latin words, capitals and two-line
//   entries, about one fault in fifteen still open.
// - Memo: descriptions made of the duty log's own phrases (quotes „…“,
//   "АТЦ Изток - АТЦ Запад", "2-31-07", "48V", "статив 3, позиция 12"), so
//   that thousands share their first 20 to 40 characters and differ late,
//   after punctuation; 1 to 3 lines a description, about one fault in ten
//   open, every day of the year.
enum class FaultText { Plain, Memo };
// "plain" or "memo"; nullopt for any other name.
std::optional<FaultText> faultTextNamed(const QString& name);

// Record lines of a year as duty staff write them, in the random order of a
// year's additions; about 217 bytes a fault. The same count, year, kind and
// seed always give the same lines.
RecordList generateFaults(int count, int year, FaultText text = FaultText::Plain,
                          unsigned seed = 20240131);
