// The operator console's panels. Everything shown comes from /v1/admin as
// JSON and goes into the page as text nodes (never as markup), so a room
// named "<script>" is shown, not run.
"use strict";

const state = {csrfToken: "", roomsOffset: 0, roomsCount: 20, roomName: "", relayTimer: 0};

function el(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
  for (const child of children)
    node.append(child instanceof Node ? child : document.createTextNode(String(child)));
  return node;
}

function showStatus(text) {
  document.getElementById("status").textContent = text;
}

// A 401 means the session ended: the console page turns back into the login form.
async function api(path, {method = "GET"} = {}) {
  const headers = {};
  if (method !== "GET") headers["X-Console-Token"] = state.csrfToken;
  const reply = await fetch(path, {method, headers, credentials: "same-origin", cache: "no-store"});
  if (reply.status === 401) {
    window.location.replace("/console");
    throw new Error("logged out");
  }
  const body = reply.status === 204 ? null : await reply.json().catch(() => null);
  if (!reply.ok) throw new Error((body && body.error && body.error.message) || "HTTP " + reply.status);
  return body;
}

function duration(ms) {
  const s = Math.max(0, Math.round(ms / 1000));
  if (s < 60) return s + " s";
  if (s < 3600) return Math.floor(s / 60) + " min " + (s % 60) + " s";
  return Math.floor(s / 3600) + " h " + Math.floor((s % 3600) / 60) + " min";
}

function timeOfDay(ms) {
  return ms ? new Date(ms).toLocaleTimeString() : "unknown";
}

function shortId(id) {
  return id.length > 10 ? id.slice(0, 8) + "…" : id;
}

// Rooms ----------------------------------------------------------------------

async function loadRooms() {
  const query = new URLSearchParams({offset: state.roomsOffset, count: state.roomsCount});
  if (state.roomName) query.set("name", state.roomName);
  const page = await api("/v1/admin/lobbies?" + query);
  const body = document.getElementById("rooms-body");
  body.replaceChildren();
  for (const lobby of page.lobbies) body.append(roomRow(lobby, page.nowMs));
  document.getElementById("rooms-empty").hidden = page.lobbies.length > 0;
  const first = page.total ? page.offset + 1 : 0;
  const last = page.offset + page.lobbies.length;
  document.getElementById("rooms-range").textContent =
    page.total ? first + "–" + last + " of " + page.total : "none";
  document.getElementById("rooms-previous").disabled = page.offset === 0;
  document.getElementById("rooms-next").disabled = last >= page.total;
}

function roomRow(lobby, nowMs) {
  const players = el("ul", {class: "members"});
  for (const player of lobby.players) {
    const host = player.id === lobby.hostId ? " (host)" : "";
    players.append(el("li", {title: player.id}, shortId(player.id) + host + ", " + timeOfDay(player.joinedMs)));
  }
  const remove = el("button", {type: "button", class: "danger"}, "Delete");
  remove.addEventListener("click", () => deleteRoom(lobby));
  const name = el("td", {class: "room-name"}, lobby.name);
  if (lobby.isPrivate) name.append(el("span", {class: "tag"}, "private"));
  return el("tr", {"data-lobby-id": lobby.id},
    name,
    el("td", {title: lobby.hostId}, shortId(lobby.hostId)),
    el("td", {}, el("span", {class: "count"}, lobby.players.length + " / " + lobby.maxPlayers), players),
    el("td", {}, lobby.version === null ? "–" : lobby.version),
    el("td", {}, duration(nowMs - lobby.createdMs)),
    el("td", {}, duration(nowMs - lobby.lastHeartbeatMs) + " ago"),
    el("td", {}, remove));
}

async function deleteRoom(lobby) {
  if (!window.confirm("Delete the room \u201c" + lobby.name + "\u201d? Its players are dropped.")) return;
  try {
    await api("/v1/admin/lobbies/" + encodeURIComponent(lobby.id), {method: "DELETE"});
    showStatus("Deleted the room \u201c" + lobby.name + "\u201d.");
  } catch (error) {
    showStatus("Could not delete: " + error.message);
  }
  await loadRooms();
}

// Players --------------------------------------------------------------------

async function loadPlayers() {
  const players = await api("/v1/admin/players");
  document.getElementById("sign-ins-hour").textContent = players.signInsLastHour;
  document.getElementById("sign-ins-day").textContent = players.signInsLastDay;
  document.getElementById("sign-ins-title").textContent =
    "Sign-ins per minute, last " + players.hours + " hours";
  plot.draw(document.getElementById("sign-ins-chart"), {
    from: players.sinceMs, to: players.nowMs, bars: true, whole: true,
    series: [{label: "sign-ins", color: "#3569c9", step: 60000,
              points: players.perMinute.map((m) => ({t: m.minuteMs, v: m.count}))}],
  });
}

// Relays ---------------------------------------------------------------------

async function loadRelays() {
  const data = await api("/v1/admin/relays");
  const list = document.getElementById("relays-list");
  list.replaceChildren();
  for (const relay of data.relays) list.append(relayCard(relay, data.nowMs));
}

function relayCard(relay, nowMs) {
  const last = relay.seconds.length ? relay.seconds[relay.seconds.length - 1] : {datagrams: 0, bytes: 0};
  const figure = (value, label) =>
    el("div", {class: "figure"}, el("span", {class: "value"}, value), el("span", {class: "label"}, label));
  const traffic = el("canvas", {class: "chart", width: "900", height: "180"});
  const peers = el("canvas", {class: "chart small", width: "900", height: "140"});
  const card = el("article", {class: "relay"},
    el("h3", {}, "Relay " + relay.id + " at " + relay.address),
    el("div", {class: "figures"},
      figure(relay.allocations, "allocations"),
      figure(relay.boundPeers, "bound peers"),
      figure(plot.short(last.datagrams), "datagrams / s"),
      figure(plot.bytes(last.bytes), "bytes / s")),
    traffic, peers);
  // Drawn once the canvases are in the page and have their size.
  requestAnimationFrame(() => {
    const from = nowMs - 300 * 1000;
    const at = (key) => relay.seconds.map((s) => ({t: s.secondMs, v: s[key]}));
    plot.draw(traffic, {from, to: nowMs, series: [
      {label: "datagrams / s", color: "#3569c9", points: at("datagrams")},
      {label: "kB / s", color: "#d9822b", points: relay.seconds.map((s) => ({t: s.secondMs, v: s.bytes / 1000}))}]});
    plot.draw(peers, {from, to: nowMs, whole: true, series: [
      {label: "allocations", color: "#2f9e6b", points: at("allocations")},
      {label: "bound peers", color: "#8a4fc7", points: at("boundPeers")}]});
  });
  return card;
}

// Adverts --------------------------------------------------------------------

async function loadAdverts() {
  const data = await api("/v1/admin/adverts");
  const body = document.getElementById("adverts-body");
  body.replaceChildren();
  for (const unit of data.units) {
    const rate = unit.requests ? Math.round((100 * unit.fills) / unit.requests) + " %" : "–";
    body.append(el("tr", {}, el("td", {}, unit.unit), el("td", {}, unit.requests), el("td", {}, unit.fills),
      el("td", {}, rate), el("td", {}, unit.impressions), el("td", {}, unit.clicks), el("td", {}, unit.rewards)));
  }
  document.getElementById("adverts-table").hidden = data.units.length === 0;
  document.getElementById("adverts-empty").hidden = data.units.length > 0;
}

// Tabs, session --------------------------------------------------------------

const loaders = {rooms: loadRooms, players: loadPlayers, relays: loadRelays, adverts: loadAdverts};

function showPanel(name) {
  if (!loaders[name]) name = "rooms";
  showStatus("");
  for (const panel of Object.keys(loaders)) {
    document.getElementById("panel-" + panel).hidden = panel !== name;
    document.getElementById("tab-" + panel).classList.toggle("active", panel === name);
  }
  clearInterval(state.relayTimer);
  const load = () => loaders[name]().catch((error) => showStatus(error.message));
  load();
  if (name === "relays") state.relayTimer = setInterval(load, 2000);
  if (window.location.hash !== "#" + name) history.replaceState(null, "", "#" + name);
}

async function start() {
  try {
    state.csrfToken = (await api("/console/session")).csrfToken;
  } catch (error) {
    return;
  }
  for (const tab of document.querySelectorAll("#tabs button"))
    tab.addEventListener("click", () => showPanel(tab.dataset.panel));
  document.getElementById("room-filter").addEventListener("submit", (event) => {
    event.preventDefault();
    state.roomName = document.getElementById("room-name").value;
    state.roomsOffset = 0;
    loadRooms().catch((error) => showStatus(error.message));
  });
  document.getElementById("rooms-previous").addEventListener("click", () => {
    state.roomsOffset = Math.max(0, state.roomsOffset - state.roomsCount);
    loadRooms().catch((error) => showStatus(error.message));
  });
  document.getElementById("rooms-next").addEventListener("click", () => {
    state.roomsOffset += state.roomsCount;
    loadRooms().catch((error) => showStatus(error.message));
  });
  document.getElementById("logout").addEventListener("click", async () => {
    await api("/console/logout", {method: "POST"}).catch(() => null);
    window.location.replace("/console");
  });
  showPanel(window.location.hash.slice(1));
}

start();
