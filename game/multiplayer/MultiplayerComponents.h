#pragma once

namespace openride::multiplayer {

/// Registers the rooms' components: relay connector, sign-in, spawner, chat, name plates, owner-only clean-up.
void registerMultiplayerComponents();

}  // namespace openride::multiplayer
