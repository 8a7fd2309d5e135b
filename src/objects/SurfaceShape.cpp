/*
 * Walks a container's children in list order and returns the first surface shape whose hit test
 * gives a nonzero grab code, skipping children that are not shapes.
 */
#include "objects/SurfaceShape.h"
#include "objects/DYNPanel.h"
#include "objects/ObjectList.h"

TDynPanel* FindSurfaceShape(const TObjectList& children, int x, int y, Int32& handleCode)
{
    // Set before the loop so that a miss, or an empty list, leaves 0.
    handleCode = 0;
    for (int i = 0; i < children.Count(); ++i) {
        TDynPanel* p = children.Panel(i);
        auto* shape = dynamic_cast<TSurfaceShape*>(p);
        if (!shape)
            continue;
        if (const Int32 code = shape->HitTest(x, y); code != 0) {
            handleCode = code;
            return p;
        }
    }
    return nullptr;
}
