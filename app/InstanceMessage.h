#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

// The single-instance channel's message: one compact JSON array of absolute path strings followed
// by a line feed. Plain QtCore, no socket, so that any bytes can be tried on it.
namespace InstanceMessage {

QByteArray encode(const QStringList& absolutePaths);
// The paths of one received line, absolute ones only (anything else is not a file the sender could
// mean: it resolved its paths before sending); absent when the line is no such array at all.
std::optional<QStringList> decode(const QByteArray& line);

} // namespace InstanceMessage
