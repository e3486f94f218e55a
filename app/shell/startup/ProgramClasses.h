#pragma once
// The program's own element classes, registered with the toolkit's object
// factory at start-up (after the toolkit's own, never replacing one).
namespace tw::ui {
class ObjectFactory;
}

void RegisterProgramClasses(tw::ui::ObjectFactory& factory);
