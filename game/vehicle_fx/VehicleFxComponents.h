#pragma once
// Registers the vehicle lights and sound components.
namespace openride::vehicle_fx {

void registerVehicleFxComponents();

}  // namespace openride::vehicle_fx
