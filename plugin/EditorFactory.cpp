/*
 * Creates editors through one atomically replaceable factory, which starts as the placeholder's.
 */
#include "interface/EditorFactory.h"

#include "PlaceholderEditor.h"

#include <atomic>

namespace
{
AEffEditor* createPlaceholderEditor(const EditorContext& context)
{
    return new PlaceholderEditor(context.effect);
}

std::atomic<EditorFactory> currentFactory{createPlaceholderEditor};
} // namespace

AEffEditor* createEditor(const EditorContext& context)
{
    return currentFactory.load()(context);
}

EditorFactory setEditorFactory(EditorFactory factory)
{
    // Null puts the placeholder back, so createEditor always has a function to call; the caller
    // gets the previous factory.
    return currentFactory.exchange(factory != nullptr ? factory : createPlaceholderEditor);
}
