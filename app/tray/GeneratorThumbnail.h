// SPDX-License-Identifier: GPL-3.0-or-later
// A thumbnail request bounded by a time-out.
//
// generatorThumbnail() asks `generator` for `path` and starts a time-out of
// `timeout` seconds on `scheduler`; the first of the two to finish claims a shared
// ResumeGate and wins, the other does nothing (the time-out is not cancelled, and a
// late answer is dropped). The winner's result (nothing for the time-out) reaches
// `done` once, on the GUI thread, through a queued call on the application object,
// and only while `context` still exists: the generator's thread never touches a
// GUI object. Call it on the GUI thread.
#pragma once

#include <QImage>
#include <QObject>

#include <filesystem>
#include <functional>
#include <optional>

#include "app/scheduling/Scheduler.h"
#include "app/tray/ThumbnailGenerator.h"

namespace velquin {

void generatorThumbnail(ThumbnailGenerator& generator, Scheduler& scheduler,
                        const std::filesystem::path& path, double timeout, QObject* context,
                        std::function<void(std::optional<QImage>)> done);

}  // namespace velquin
