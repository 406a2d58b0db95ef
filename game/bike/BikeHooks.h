#pragma once
// Where the bike reaches components of other subsystems: the follow camera,
// the rider's IK and the chat console. Each acts on its component when the
// scene has it and does nothing when it doesn't.
#include <string>

namespace openride {
class Component;
class Transform;
}  // namespace openride

namespace openride::bike {

/// The scene's follow camera starts following `target`.
void pointFollowCameraAt(Transform& target);
/// Hands the rider's body lean (degrees) and the wheelie flag to the rider IK.
void handRiderLean(Component& riderIK, float forwardLean, float sidewaysLean, bool onWheelie);
/// Appends one line to the chat console through its MessageAppend operation.
void appendToConsole(Component& console, const std::string& line);

}  // namespace openride::bike
