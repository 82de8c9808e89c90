#pragma once
// The solver's own worker thread: runs CTileSolver on the owner's board in the
// background, reports every move of the blank on m_moveEvents, and keeps its running
// state and the cancel request in two manual-reset events of its own. It can instead
// search a shortest path first (SolveOptimal) and then make its moves, or only search.

#include "solver/OptimalSolver.h"
#include "solver/SolverPath.h"
#include "solver/TileSolver.h"
#include "threads/EventList.h"
#include "threads/WorkerThread.h"

#include <atomic>
#include <vector>

// What DoWork does with the board.
enum class SolveMode {
    Strategy,        // CTileSolver's solve
    FewestMoves,     // a shortest path, then its moves one by one
    FewestMovesPath, // a shortest path only, kept in m_fewestPath; the board stays
};

class CTileSolution : public CWorkerThread, public CTileSolver<CTileSolution> {
public:
    CTileSolution();
    ~CTileSolution() override;

    // 0 while a solve runs (from the first step of DoWork to its last), else 1.
    int IsIdle() override;
    // Requests a stop at the solver's next test, or of the search within milliseconds; it
    // neither waits nor clears anything.
    HRESULT Cancel() override;
    // Running event set, OnThreadStatus, OnWorkBegin, the work m_mode names, running
    // event cleared (also when the work throws).
    HRESULT DoWork() override;
    // 0 while a cancel is pending, else 1. Asked by the solver between its steps.
    virtual int ShouldContinue();

    // The solver reports each move of the blank here.
    CTileMoveEventList m_moveEvents;

    // Written by the owner before each Start. FewestMoves falls back to the Strategy solve
    // on a board the search does not take (too large, or unsolvable).
    SolveMode m_mode = SolveMode::Strategy;
    // The path the last fewest-moves work found (on an unsolvable board, the path
    // CTileSolver takes), and whether it found one (not when stopped, nor on a board too
    // large); read by the owner once the work has ended.
    std::vector<SolverMove> m_fewestPath;
    bool m_bFewestPathFound = false;
    // True while the shortest-path search runs.
    bool IsSearching() const { return m_bSearching.load(); }

    // The cancel request. It stays set after the solve has ended: the owner clears it
    // with ResetEvent before each Start. Null when the event could not be created, in
    // which case a solve cannot be cancelled.
    CHandleHolder m_hCancel;

private:
    // The fewest-moves modes: the search on a copy of the board, then (FewestMoves) one
    // reported move after another while the owner lets it continue.
    void SolveFewest();

    // The cancel request as the search reads it. Cancel sets it after the event; DoWork
    // clears it, then sets it again if the event is already set, so no request is lost.
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bSearching{false};
    // Signalled exactly while DoWork runs. Null when it could not be created, in which
    // case the object always reports itself idle.
    CHandleHolder m_hRunning;
};
