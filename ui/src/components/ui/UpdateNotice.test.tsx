import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeHostBridge, updateRecord } from "../../../tests/helpers/hostBridgeFake";
import { RECHECK_INTERVAL_MS } from "../hooks/updateCheckState";
import { UpdateNotice } from "./UpdateNotice";

let consoleError: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  vi.useFakeTimers();
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.useRealTimers());

/** Lets pending bridge answers settle, then advances the clock by `ms`. */
async function advance(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

const title = () => document.querySelector(".update-notice__title")?.textContent ?? null;
const barWidth = () => (document.querySelector(".update-notice__fill") as HTMLElement | null)?.style.width;

async function offered(version = "1.0.3", body: string | null = null) {
  const host = fakeHostBridge();
  host.answerChecks({ value: updateRecord(version, body) });
  render(<UpdateNotice bridge={host.bridge} />);
  await advance();
  return host;
}

describe("checking", () => {
  it("makes no check and shows nothing without the host marker", async () => {
    const host = fakeHostBridge();
    host.answerChecks({ value: updateRecord("1.0.3") });
    // A bridge without the marker is not the host's: it is never used.
    Object.assign(window, { __CBT_BRIDGE__: host.bridge });
    try {
      const { container } = render(<UpdateNotice />);
      await advance(RECHECK_INTERVAL_MS);
      expect(host.invoke).not.toHaveBeenCalled();
      expect(container.innerHTML).toBe("");
    } finally {
      delete (window as { __CBT_BRIDGE__?: unknown }).__CBT_BRIDGE__;
    }
  });

  it("uses the host's own bridge when the marker is present", async () => {
    const host = fakeHostBridge();
    host.answerChecks({ value: updateRecord("1.0.3") });
    Object.assign(window, { __CBT_HOST__: true, __CBT_BRIDGE__: host.bridge });
    try {
      render(<UpdateNotice />);
      await advance();
      expect(host.calls("plugin:updater|check")).toEqual([["plugin:updater|check"]]);
      expect(title()).toBe("Update v1.0.3 available");
    } finally {
      delete (window as { __CBT_HOST__?: unknown }).__CBT_HOST__;
      delete (window as { __CBT_BRIDGE__?: unknown }).__CBT_BRIDGE__;
    }
  });

  it("treats a failed check as nothing to report and checks again six hours later", async () => {
    const host = fakeHostBridge();
    host.answerChecks({ error: "Could not fetch a valid release JSON from the remote" }, { value: null }, { value: updateRecord("1.0.3") });
    const { container } = render(<UpdateNotice bridge={host.bridge} />);
    await advance();
    expect(container.innerHTML).toBe("");
    expect(consoleError.mock.calls).toEqual([["Update check failed:", "Could not fetch a valid release JSON from the remote"]]);

    await advance(RECHECK_INTERVAL_MS - 1);
    expect(host.calls("plugin:updater|check")).toHaveLength(1);
    await advance(1);
    expect(host.calls("plugin:updater|check")).toHaveLength(2);
    expect(container.innerHTML).toBe("");

    await advance(RECHECK_INTERVAL_MS);
    expect(title()).toBe("Update v1.0.3 available");
    expect(consoleError).toHaveBeenCalledTimes(1);
  });

  it("logs an answer that is not an update record as a failed check", async () => {
    const host = fakeHostBridge();
    host.answerChecks({ value: { version: 3 } });
    const { container } = render(<UpdateNotice bridge={host.bridge} />);
    await advance();
    expect(container.innerHTML).toBe("");
    expect(consoleError.mock.calls[0][0]).toBe("Update check failed:");
  });

  it("stops checking when unmounted", async () => {
    const host = fakeHostBridge();
    const { unmount } = render(<UpdateNotice bridge={host.bridge} />);
    await advance();
    unmount();
    await advance(3 * RECHECK_INTERVAL_MS);
    expect(host.calls("plugin:updater|check")).toHaveLength(1);
  });
});

describe("the card", () => {
  it("offers the release with its notes, line breaks kept", async () => {
    await offered("1.0.3", "Faster saving.\nNew calculator keys.");
    expect(title()).toBe("Update v1.0.3 available");
    expect(document.querySelector(".update-notice__notes")?.textContent).toBe("Faster saving.\nNew calculator keys.");
    expect(screen.getByRole("button", { name: "Dismiss" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Later" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Update Now" })).toBeTruthy();
  });

  it("shows no notes block for empty notes", async () => {
    await offered("1.0.3", "");
    expect(document.querySelector(".update-notice__notes")).toBeNull();
  });

  it.each(["Later", "Dismiss"])("%s hides it; the same release is not offered again, a newer one is", async (button) => {
    const host = await offered("1.0.3");
    fireEvent.click(screen.getByRole("button", { name: button }));
    expect(document.querySelector(".update-notice")).toBeNull();

    await advance(RECHECK_INTERVAL_MS);
    expect(host.calls("plugin:updater|check")).toHaveLength(2);
    expect(document.querySelector(".update-notice")).toBeNull();

    host.answerChecks({ value: updateRecord("1.0.4") });
    await advance(RECHECK_INTERVAL_MS);
    expect(title()).toBe("Update v1.0.4 available");
  });
});

describe("updating", () => {
  it("downloads with progress from the events, then offers the restart", async () => {
    const host = await offered("1.0.3", "Notes");
    fireEvent.click(screen.getByRole("button", { name: "Update Now" }));
    expect(host.calls("plugin:updater|download_and_install")[0][1]).toMatchObject({ rid: 1 });
    expect(title()).toBe("Update v1.0.3 available");
    expect(document.querySelector(".update-notice__notes")).toBeNull();
    expect(screen.queryByRole("button", { name: "Dismiss" })).toBeNull();
    expect(screen.getByText("0%")).toBeTruthy();

    act(() => host.download.send({ event: "Started", data: { contentLength: 3000 } }));
    act(() => host.download.send({ event: "Progress", data: { chunkLength: 1000 } }));
    expect(screen.getByText("33%")).toBeTruthy();
    expect(barWidth()).toBe("33%");
    // More than announced: the bar stops at 100.
    act(() => host.download.send({ event: "Progress", data: { chunkLength: 2500 } }));
    expect(screen.getByText("100%")).toBeTruthy();
    act(() => host.download.send({ event: "Finished" }));

    await act(async () => host.download.resolve());
    expect(title()).toBe("Update ready");
    expect(document.querySelector(".update-notice__bar")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Restart Now" }));
    expect(host.calls("plugin:process|restart")).toHaveLength(1);
  });

  it("stays at 0% without a size announcement until the end", async () => {
    const host = await offered();
    fireEvent.click(screen.getByRole("button", { name: "Update Now" }));
    act(() => host.download.send({ event: "Started", data: { contentLength: null } }));
    act(() => host.download.send({ event: "Progress", data: { chunkLength: 50000 } }));
    act(() => host.download.send({ event: "Progress", data: { chunkLength: 50000 } }));
    expect(screen.getByText("0%")).toBeTruthy();
    act(() => host.download.send({ event: "Finished" }));
    expect(screen.getByText("100%")).toBeTruthy();
  });

  it("offers the release again at 0% when the download fails its signature check", async () => {
    const host = await offered("1.0.3");
    fireEvent.click(screen.getByRole("button", { name: "Update Now" }));
    act(() => host.download.send({ event: "Started", data: { contentLength: 100 } }));
    act(() => host.download.send({ event: "Progress", data: { chunkLength: 100 } }));
    act(() => host.download.send({ event: "Finished" }));
    await act(async () => host.download.reject("the update's signature does not match its bytes"));

    expect(title()).toBe("Update v1.0.3 available");
    expect(consoleError.mock.calls).toEqual([["Update download/install failed:", "the update's signature does not match its bytes"]]);
    fireEvent.click(screen.getByRole("button", { name: "Update Now" }));
    expect(screen.getByText("0%")).toBeTruthy();
    expect(host.calls("plugin:updater|download_and_install")).toHaveLength(2);
  });

  it("is not disturbed by a background check during the download", async () => {
    const host = await offered("1.0.3");
    fireEvent.click(screen.getByRole("button", { name: "Update Now" }));
    act(() => host.download.send({ event: "Started", data: { contentLength: 200 } }));
    act(() => host.download.send({ event: "Progress", data: { chunkLength: 100 } }));
    await advance(RECHECK_INTERVAL_MS);
    expect(host.calls("plugin:updater|check")).toHaveLength(2);
    expect(screen.getByText("50%")).toBeTruthy();
  });
});
