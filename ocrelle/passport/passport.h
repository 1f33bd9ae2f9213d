#pragma once
// The passport drivers: the page (or an image of the zone alone) from a file,
// its two machine-readable lines read through the line recogniser, the
// record, the text block, the result file and the head photo.
#include "ocrelle.h"

namespace ocrelle {

// Reads line 1 when the active mask has the name bit and line 2 when it has
// the number bit, into NameChars and NumberChars.
void ReadMrzLines();

// 0, 1 no file (or not set up), 2 not loadable, 3 no zone found or the
// zone disproves its reading (a line not 44 characters, a check digit or a
// date that fails); the record or block is then filled all the same.
int ReadPassportToRecord(const char* path, RecogDetailRecord* rec, char writeResult, const char* headPath);
int ReadPassportToBlock(const char* path, RecogTextBlock* out, char writeResult, int fieldMask, const char* headPath);
// The raw lines of a zone image into Address (line 1) and DocCode (line 2).
int ReadMrzZoneToBlock(const char* path, RecogTextBlock* out, int fieldMask);
// Scans with the passport settings first; scan results 1, 2 (and file
// errors) are passed on.
int ScanPassportToRecord(const char* path, RecogDetailRecord* rec, char writeResult, const char* headPath);
int ScanPassportToBlock(const char* path, RecogTextBlock* out, char writeResult, int fieldMask, const char* headPath);

// The two lines held in blocks 0 and 11 of a record, parsed.
void PassportInfoFromRecord(const RecogDetailRecord& rec, RecogTextBlock& out);

} // namespace ocrelle
