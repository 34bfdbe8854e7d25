// SPDX-License-Identifier: GPL-3.0-or-later
// What a notch panel makes of a drag over it.
//
// fileURLs() is the drag's URL list when every URL is a local file, else empty (a
// drag that mixes files with web addresses is no file drag). The list is read
// from the drag's own "text/uri-list" bytes (uriListURLs: split on CR LF only,
// raw name bytes kept) when the drag has one. accepts() decides an
// enter, a move or a drop: a drag that started in this program (it has a source
// object), one without a file list, and one the zone turns down (shouldAccept
// answers false; unset means yes) are refused. Pure.
#pragma once

#include <QList>
#include <QUrl>

#include <functional>

class QMimeData;

namespace velquin::NotchDropView {

QList<QUrl> fileURLs(const QMimeData* data);

bool accepts(bool ownDrag, const QList<QUrl>& files, const std::function<bool()>& shouldAccept);

}  // namespace velquin::NotchDropView
