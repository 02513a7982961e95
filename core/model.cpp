/*
 * Stores each new value before emitting its signal, so a slot that reads the model back sees the
 * new state.
 */
#include "core/model.h"

namespace tarvik {

void Model::setController(const LinkPresence& p)
{
    // The first poll counts as a change even when it finds no controller, so listeners get a
    // definite start state.
    const bool changed = p.present != controller_.present || !polledOnce_;
    polledOnce_ = true;
    controller_ = p;
    if (changed) emit presenceChanged(p.present);
    emit controllerPolled(p);
}

void Model::setControllerPresent(bool present)
{
    LinkPresence p = controller_;
    p.present = present;
    setController(p);
}

void Model::setTelemetrySource(char route)
{
    if (route == telemetrySource_) return;
    telemetrySource_ = route;
    emit telemetrySourceChanged(route);
}

void Model::setEememImage(const EememIniData_type& image)
{
    eememImage_ = image;
    emit eememImageChanged();
}

}  // namespace tarvik
