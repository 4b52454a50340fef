// The host's program operations and the chunk, which is the program record's 740 bytes as they
// stand in memory; the programs themselves are the ProgramStore's.

#include "Tessaphon.h"

void Tessaphon::setProgram(VstInt32 index)
{
    if (!ProgramStore::holds(index))
        return;
    // Any thread may set or read the program index (a host restoring a chunk on one thread
    // while another selects the program).
    __atomic_store_n(&curProgram, index, __ATOMIC_RELAXED);
    resendProgram();
}

VstInt32 Tessaphon::getProgram()
{
    return __atomic_load_n(&curProgram, __ATOMIC_RELAXED);
}

void Tessaphon::setProgramName(char* name)
{
    program.setName(name);
}

void Tessaphon::getProgramName(char* name)
{
    program.getName(name);
}

bool Tessaphon::getProgramNameIndexed(VstInt32, VstInt32 index, char* text)
{
    return program.getNameIndexed(index, text);
}

bool Tessaphon::copyProgram(VstInt32 destination)
{
    return program.copyTo(destination);
}

VstInt32 Tessaphon::getChunk(void** data, bool)
{
    const ProgramRecord& chunk = program.chunk();
    *data = const_cast<ProgramRecord*>(&chunk);
    return static_cast<VstInt32>(sizeof chunk);
}

VstInt32 Tessaphon::setChunk(void* data, VstInt32 byteSize, bool)
{
    if (data == nullptr || byteSize <= 0)
        return 0;
    program.restore(data, static_cast<std::size_t>(byteSize));
    presets.restoreNames(program.splitPresetPath());
    setProgram(0);
    return 0;
}
