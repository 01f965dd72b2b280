// The Linux package as a school installs it: built by CPack, checked by Debian's own tools,
// installed with apt-get on this machine, started from its desktop entry's command line until the
// sign-in screen is drawn, then purged with nothing of it left behind. The package is installed
// for the length of this file only; a copy left by an interrupted earlier run is purged first.
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { makeHostEnvironment } from "./lib/hostEnvironment.mjs";
import { waitFor } from "./lib/webdriver.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const screenshots = path.join(root, "e2e/screenshots");
const packageName = "tav-cbt";
const appId = "velbo.tervanmirel.cbt";
const debFile = () => {
  const folder = path.join(root, "build/package");
  const found = fs.existsSync(folder) ? fs.readdirSync(folder).filter((name) => /^tav-cbt_.*_amd64\.deb$/.test(name)) : [];
  assert.equal(found.length, 1, `one package in ${folder} (build it with cpack in build/)`);
  return path.join(folder, found[0]);
};
const asRoot = (command) => (process.getuid() === 0 ? command : ["sudo", "-n", ...command]);
const run = (command, options = {}) => execFileSync(command[0], command.slice(1), { encoding: "utf8", ...options });
// Other work on the machine may hold the package database for a while.
const apt = (...args) => run(asRoot(["apt-get", "-o", "DPkg::Lock::Timeout=300", ...args]), { env: { ...process.env, DEBIAN_FRONTEND: "noninteractive" } });
const installed = () => spawnSync("dpkg-query", ["-W", "-f=${Status}", packageName], { encoding: "utf8" }).stdout.includes("install ok installed");

describe("Linux package", () => {
  let deb;
  let contents; // every path the package holds, as it will be on the system
  let existedBefore;

  before(() => {
    deb = debFile();
    if (installed()) apt("purge", "-y", "-qq", packageName);
    contents = run(["dpkg-deb", "-c", deb])
      .split("\n")
      .filter(Boolean)
      .map((line) => line.split(/\s+/).slice(5).join(" ").replace(/^\./, "").replace(/\/$/, ""))
      .filter((entry) => entry !== "");
    existedBefore = new Set(contents.filter((entry) => fs.existsSync(entry)));
  });

  after(() => {
    if (installed()) apt("purge", "-y", "-qq", packageName);
  });

  test("the package holds the program, its desktop entry, icons, metadata and manual", () => {
    const control = run(["dpkg-deb", "-f", deb]);
    assert.match(control, /^Package: tav-cbt$/m);
    assert.match(control, /^Section: education$/m);
    // Read by dpkg-shlibdeps from what the executable links.
    assert.match(control, /^Depends: .*libwebkit2gtk-4\.1-0 \(>= [^)]+\).*$/m);
    assert.match(control, /^Depends: .*libcurl4 \(>= [^)]+\)/m);
    for (const entry of [
      "/usr/bin/tav-cbt",
      `/usr/share/applications/${appId}.desktop`,
      `/usr/share/metainfo/${appId}.metainfo.xml`,
      "/usr/share/man/man1/tav-cbt.1.gz",
      "/usr/share/doc/tav-cbt/copyright",
      ...[16, 22, 24, 32, 48, 64, 128, 192].map((size) => `/usr/share/icons/hicolor/${size}x${size}/apps/${appId}.png`),
    ]) {
      assert.ok(contents.includes(entry), `${entry} is in the package`);
    }
  });

  test("Debian's checkers find nothing to report", () => {
    const folder = fs.mkdtempSync("/tmp/cbt-package-check-");
    try {
      run(["dpkg-deb", "-x", deb, folder]);
      run(["desktop-file-validate", path.join(folder, `usr/share/applications/${appId}.desktop`)]);
      run(["appstreamcli", "validate", "--no-net", "--explain", path.join(folder, `usr/share/metainfo/${appId}.metainfo.xml`)]);
      for (const size of [16, 64, 192]) {
        const geometry = run(["identify", "-format", "%wx%h", path.join(folder, `usr/share/icons/hicolor/${size}x${size}/apps/${appId}.png`)]);
        assert.equal(geometry, `${size}x${size}`);
      }
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
    // Each tag lintian may still give is explained in host/README.md; anything else fails here.
    const lintian = spawnSync("lintian", ["--fail-on", "error,warning", "--suppress-tags-from-file", path.join(root, "host/packaging/linux/lintian-explained"), deb], {
      encoding: "utf8",
    });
    assert.equal(lintian.status, 0, lintian.stdout + lintian.stderr);
  });

  test("installed with apt-get, started from its desktop entry: the sign-in screen; purged: nothing left", async () => {
    apt("install", "-y", "-qq", deb);
    assert.ok(installed());
    const listed = run(["dpkg-query", "-L", packageName]).split("\n").filter(Boolean);
    for (const entry of contents) assert.ok(listed.includes(entry), `${entry} is listed as the package's`);
    assert.equal(run(["tav-cbt", "--version"]), "TAV CBT 1.0.2\n");

    // The entry's command line, as a desktop's menu runs it (it has no field codes).
    const entry = fs.readFileSync(`/usr/share/applications/${appId}.desktop`, "utf8");
    const exec = entry.match(/^Exec=(.*)$/m)[1].split(" ");
    assert.deepEqual(exec, ["tav-cbt"]);

    // The packed UI's live channel and connectivity probe ask the exam server (127.0.0.1:4000 in
    // this build) from the app origin as soon as the page runs: proof that the installed program
    // serves its UI, beside the window and its picture.
    const origins = new Set();
    const examServer = http.createServer((request, response) => {
      if (request.headers.origin) origins.add(request.headers.origin);
      response.writeHead(204, { "access-control-allow-origin": "*" }).end();
    });
    await new Promise((resolve) => examServer.listen(4000, "127.0.0.1", resolve));
    const desktop = makeHostEnvironment();
    const program = spawn(exec[0], exec.slice(1), { env: desktop.env, stdio: "ignore" });
    const exited = new Promise((resolve) => program.on("exit", (code, signal) => resolve({ code, signal })));
    const screenshot = path.join(screenshots, "package-sign-in.png");
    try {
      let window = "";
      await waitFor("the program's window", () => {
        const found = spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^TAV CBT$"], { encoding: "utf8", env: desktop.env });
        window = found.stdout.trim().split("\n")[0];
        return found.status === 0 && window !== "";
      });
      assert.equal(run(["xdotool", "getwindowpid", window]).trim(), String(program.pid));
      // The desktop finds the entry (its name and icon) for the running window by its class.
      const windowClass = run(["xprop", "-id", window, "WM_CLASS"], { env: desktop.env });
      assert.ok(windowClass.includes(`"${entry.match(/^StartupWMClass=(.*)$/m)[1]}"`), windowClass);
      await waitFor("a request from the app origin", () => origins.has("cbt://localhost"));
      fs.mkdirSync(screenshots, { recursive: true });
      // Drawn when the sign-in screen's background photo is up: hundreds of colours, where an
      // empty or failed window has a handful.
      await waitFor(
        "the sign-in screen drawn",
        () => {
          run(["import", "-window", "root", screenshot]);
          return Number(run(["identify", "-format", "%k", screenshot])) > 500;
        },
        { interval: 500 },
      );
    } finally {
      program.kill("SIGTERM");
      await exited;
      examServer.close();
      desktop.remove();
    }

    apt("purge", "-y", "-qq", packageName);
    assert.ok(!installed());
    for (const entry of contents) {
      if (!existedBefore.has(entry)) assert.ok(!fs.existsSync(entry), `${entry} is gone`);
    }
    assert.ok(!fs.existsSync(`/var/lib/dpkg/info/${packageName}.list`), "dpkg keeps no list of it");
  });
});
