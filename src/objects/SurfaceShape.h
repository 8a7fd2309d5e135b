#pragma once
// An object without a window of its own that paints onto its container's surface (the graphic
// shapes). The container finds it under the mouse by its hit test and drives the dragging of
// its handles through it.
#include "platform/Types.h"

class TDynPanel;
class TObjectList;

class TSurfaceShape {
public:
    virtual ~TSurfaceShape() = default;
    // The grab code of the handle at a point in the container's pixels; 0 when the shape is
    // not hit.
    virtual Int32 HitTest(int x, int y) const = 0;
    // A drag of this shape shows the line between the drag's two points, not a box.
    virtual bool IsLine() const = 0;
    // The container's drag of a handle: begins, moves by the mouse's offset since the last move,
    // ends (true when the shape's geometry changed).
    virtual void BeginHandleDrag(Int32 handleCode) = 0;
    virtual void MoveHandle(Int32 handleCode, int dx, int dy) = 0;
    virtual bool EndHandleDrag(Int32 handleCode) = 0;
};

// The first of a container's children that is a shape hit at (x, y), with its grab code in
// handleCode; nil and 0 when no shape is hit.
TDynPanel* FindSurfaceShape(const TObjectList& children, int x, int y, Int32& handleCode);
