/*
 * Binds each metadata key to one record type, so that the registry can read that kind from a Lua
 * value and write it back. Each call instantiates the header's template, which makes a reader that
 * boxes the record and a writer that unboxes the same type.
 */
#include "game/register_metadata.h"

#include "lib/model/io/converter_model_metadata.h"
#include "lib/model/model_metadata.h"

// The record type given here is the one the writer casts the box to, so code that builds such a
// box by hand must put exactly this type in it. A new kind needs a key not yet in the list and a
// type that Read and Write can handle.
void RegisterMetadata() {
  RegisterMetadataType<model_metadata::Description>("description");
  RegisterMetadataType<model_metadata::Availability>("availability");
  RegisterMetadataType<model_metadata::Cost>("cost");
  RegisterMetadataType<model_metadata::Maintenance>("maintenance");
  RegisterMetadataType<model_metadata::ParticleSystem>("particleSystem");
  RegisterMetadataType<model_metadata::Person>("person");
  RegisterMetadataType<model_metadata::Tree>("tree");
  RegisterMetadataType<model_metadata::Rock>("rock");
  RegisterMetadataType<TransportNetworkProvider>("transportNetworkProvider");
  RegisterMetadataType<TerrainAlignmentProvider>("terrainAlignmentProvider");
  RegisterMetadataType<model_metadata::Signal>("signal");
  RegisterMetadataType<model_metadata::VehicleDepot>("vehicleDepot");
  RegisterMetadataType<model_metadata::TransportVehicle>("transportVehicle");
  RegisterMetadataType<model_metadata::Car>("car");
  RegisterMetadataType<model_metadata::StreetTerminal>("streetTerminal");
  RegisterMetadataType<model_metadata::RoadVehicle>("roadVehicle");
  RegisterMetadataType<model_metadata::RailVehicle>("railVehicle");
  RegisterMetadataType<model_metadata::AirVehicle>("airVehicle");
  RegisterMetadataType<model_metadata::SoundConfig>("soundConfig");
  RegisterMetadataType<model_metadata::WaterVehicle>("waterVehicle");
  RegisterMetadataType<model_metadata::AutoGroundTex>("autoGroundTex");
  RegisterMetadataType<model_metadata::ColorConfig>("colorConfig");
  RegisterMetadataType<model_metadata::Category>("category");
  RegisterMetadataType<model_metadata::CameraConfig>("cameraConfig");
}
