#pragma once
// The solver's own worker thread: runs CTileSolver on the owner's board in the
// background, reports every move of the blank on m_moveEvents, and keeps its running
// state and the cancel request in two manual-reset events of its own.

#include "solver/TileSolver.h"
#include "threads/EventList.h"
#include "threads/WorkerThread.h"

class CTileSolution : public CWorkerThread, public CTileSolver<CTileSolution> {
public:
    CTileSolution();
    ~CTileSolution() override;

    // 0 while a solve runs (from the first step of DoWork to its last), else 1.
    int IsIdle() override;
    // Requests a stop at the solver's next test; it neither waits nor clears anything.
    HRESULT Cancel() override;
    // Running event set, OnThreadStatus, OnWorkBegin, the solve, running event cleared
    // (also when the solve throws).
    HRESULT DoWork() override;
    // 0 while a cancel is pending, else 1. Asked by the solver between its steps.
    virtual int ShouldContinue();

    // The solver reports each move of the blank here.
    CTileMoveEventList m_moveEvents;

    // The cancel request. It stays set after the solve has ended: the owner clears it
    // with ResetEvent before each Start. Null when the event could not be created, in
    // which case a solve cannot be cancelled.
    CHandleHolder m_hCancel;

private:
    // Signalled exactly while DoWork runs. Null when it could not be created, in which
    // case the object always reports itself idle.
    CHandleHolder m_hRunning;
};
