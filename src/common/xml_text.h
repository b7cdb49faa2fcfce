// Text taken from the input, written into the XML report.
#pragma once

// Writes `text` into the XML report: &, < and > escaped, and every byte
// sequence that is not a character of XML 1.0 in well-formed UTF-8 (control
// bytes other than tab, line feed and carriage return, broken or overlong
// sequences, surrogates, U+FFFE, U+FFFF) as one U+FFFD each.
void WriteXmlText(const char *text);

// The length of the XML character in well-formed UTF-8 that starts the
// zero-terminated `s`; otherwise minus the number of bytes that one
// replacement stands for: the longest start of a well-formed sequence, at
// least one byte.
int XmlCharLength(const unsigned char *s);
