#pragma once
// The crew and passengers of a vehicle: person instances placed at its seats.

#include "lib/model/modelinstance.h"

#include <vector>

class Editor;

// The person instances for the document's model shown by instance, with
// passengerShare of the passenger seats filled.
std::vector<ModelInstance> GetCrewAndPassengers(Editor* editor, const ModelInstance& instance, float passengerShare);
