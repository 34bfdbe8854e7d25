// SPDX-License-Identifier: GPL-3.0-or-later
// File URLs in and out of drag data, with every byte of their paths kept.
//
// uriListURLs() reads a "text/uri-list": lines end with CR LF and nothing else
// (a lone line feed belongs to the line it stands in), the last line may lack its
// end, empty lines and lines starting with "#" are skipped. Bytes a URI cannot
// hold as they are (controls, space, DEL and every byte from 0x80) are
// percent-encoded first, so a raw file name byte keeps its value.
//
// fileURL() is the local file URL of an absolute path, made from its bytes: every
// byte a URI path may not hold as it is (and a percent sign) is percent-encoded,
// never read as text first, so a name that is not valid UTF-8 goes out under its
// own bytes ("caf%E9_r.txt") and localFilePath() gives the same path back. For a
// path that is valid UTF-8 it is the URL QUrl::fromLocalFile makes. Pure.
//
// localFilePath() is the path of a local file URL as bytes: the URL's path with
// its percent escapes decoded byte for byte, never through UTF-8 text, so a name
// that is not valid UTF-8 names the same file. A URL that is no local file (its
// scheme is not "file", or its host is neither empty nor "localhost") gives an
// empty path. Pure.
#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <filesystem>

namespace velquin {

QList<QUrl> uriListURLs(const QByteArray& list);

QUrl fileURL(const std::filesystem::path& path);

std::filesystem::path localFilePath(const QUrl& url);

}  // namespace velquin
