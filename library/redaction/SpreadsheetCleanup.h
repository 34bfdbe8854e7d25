// SPDX-License-Identifier: GPL-3.0-or-later
// The clean-ups every redacted workbook gets, whatever was found in it: comments,
// document properties, calculation chain, thumbnail, embedded objects and pictures.
//
// Each works on the package in place and removes parts through removeParts(), so no
// relationship or content-type override is left pointing at a removed part. None
// throws on bad content: a part that cannot be parsed is left as it is (the final
// consistency check of the redaction then reports it). Worksheets are edited as
// streams (XmlStream.h), only the elements below their root other than "sheetData"
// being built.
//
// - removeComments: legacy and threaded comments, persons and VML drawings leave,
//   and worksheets lose the "legacyDrawing"/"legacyDrawingHF" elements that named
//   them.
// - scrubDocProps: "docProps/custom.xml", every calculation chain and every target of
//   a package relationship whose type ends in "/metadata/thumbnail" leave; an existing
//   core or app properties part is replaced by a fixed minimal template.
// - removeEmbeddedObjects: targets of "/oleObject" and "/package" relationships leave,
//   with the worksheets' "oleObject" elements that named them (and an enclosing
//   "mc:AlternateContent"), and "oleObjects" elements left empty; returns whether
//   any was removed.
// - removeUnprovableParts: parts the copy cannot rewrite through their structure
//   leave: ActiveX controls (every part in an "activeX/" folder, with the worksheets'
//   "control" elements that named them, an enclosing "mc:AlternateContent", and
//   "controls" elements left empty), custom XML data (every part under
//   "customXml/"), every other part that starts with a ZIP or compound-file
//   signature, every part outside "xl/media/" (pictures are blanked anyway) that
//   starts with the signature of a compressed stream (gzip, zlib, bzip2, xz, zstd),
//   the data model (every part under "xl/model/", a compressed copy of the source
//   data), printer settings (parts not named like XML whose name holds
//   "printerSettings", with the "r:id" of the worksheets' and chart sheets'
//   "pageSetup" that named them), every other part not named like XML outside "xl/media/", and every XML
//   part that is not clean UTF-8 (XmlPartText.h). Parts in `needed` (those the
//   workbook is read from or its cells refer to) are never removed for their name
//   or encoding: one that decodes cleanly in another encoding is written in UTF-8
//   instead, so the rewrite can read it.
//   Parts named in `leftOut` count too, so a package loaded without inflating the
//   parts isRemovedUnread names loses them all the same. Returns the user's notes of
//   what went, in this order: "ActiveX controls removed", "custom data removed",
//   "embedded files removed" (also when removeEmbeddedObjects removed some, as
//   `embeddedObjectsRemoved` tells), "compressed parts removed", "data model
//   removed", "printer settings removed", "binary parts removed", "parts in another
//   encoding removed".
// - blankMedia: every "xl/media/" part becomes a 1 by 1 white image of the type its
//   extension names (PNG for unknown ones); returns how many were replaced.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/office/OfficePackage.h"

namespace velquin::Spreadsheet {

// 344 and 284 bytes of UTF-8, one line each, no trailing line break.
extern const std::string_view coreTemplate;
extern const std::string_view appTemplate;

void removeComments(OfficePackage& package);
void scrubDocProps(OfficePackage& package);
bool removeEmbeddedObjects(OfficePackage& package);
// Parts no copy keeps, never inflated: those isDroppedUnread names and every part
// under "customXml/" (ASCII case ignored).
bool isRemovedUnread(std::string_view name);

std::vector<std::string> removeUnprovableParts(OfficePackage& package, bool embeddedObjectsRemoved,
                                               const OfficePackage::NameSet& needed);
std::int64_t blankMedia(OfficePackage& package);

// A 1 by 1 opaque white image encoded as `mimeType` ("image/png", "image/jpeg",
// "image/gif", "image/bmp" or "image/tiff") without metadata; empty bytes when the
// type has no encoder.
OfficePackage::Bytes whiteImage(std::string_view mimeType);

}  // namespace velquin::Spreadsheet
