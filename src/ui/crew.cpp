#include "ui/crew.h"

std::vector<ModelInstance> GetCrewAndPassengers(Editor* /*editor*/, const ModelInstance& /*instance*/,
                                                float /*passengerShare*/) {
  return {};
}
