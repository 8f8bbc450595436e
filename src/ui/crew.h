#pragma once
// The people in a vehicle: every crew seat gets a driver holding the licence the
// vehicle's carrier needs, and a share of the passenger seats gets passengers,
// each a person model from the model folder's root placed at its seat, sitting or
// standing and playing that animation in a loop.
//
// The choice is random but repeatable: every call draws from its own Mersenne
// twister seeded with 123, so one vehicle with one share always gets the same
// people on the same seats at the same start times.

#include "lib/model/model_metadata.h"
#include "lib/model/modelinstance.h"

#include <vector>

class Editor;

// The person instances for the vehicle (an instance of a model of the editor's
// model data), passengers first, then the crew in seat order. A model without a
// "transportVehicle" entry gets none. Person models are loaded through the editor
// on the first call; one that does not load or lacks "availability" or "person" is
// left out. Without a passenger for the vehicle's year there are no people;
// without a driver holding the licence the crew seats stay empty. The people and
// the vehicle together draw no more than a frame of one model may (NodeCounter's
// bounds): the seats after a person who would pass them stay empty, and how many
// is said on standard output. Times are
// microseconds on the UI clock; an animation shorter than 1000 starts at 0.
std::vector<ModelInstance> GetCrewAndPassengers(Editor* editor, const ModelInstance& vehicle, float passengerShare);

// The licence a driver of a vehicle with this carrier needs (a road vehicle's
// driver needs BUS).
model_metadata::Person::DrivingLicense GetRequiredDrivingLicense(const model_metadata::Carrier& carrier);
