// Sends the key once, as JSON; the server answers with an HTTP-only session
// cookie, so the key is kept neither in the page nor in the address bar.
"use strict";

const form = document.getElementById("login-form");
const message = document.getElementById("login-message");

form.addEventListener("submit", async (event) => {
  event.preventDefault();
  const input = document.getElementById("operator-key");
  message.textContent = "";
  let reply;
  try {
    reply = await fetch("/console/login", {
      method: "POST",
      credentials: "same-origin",
      headers: {"Content-Type": "application/json"},
      body: JSON.stringify({key: input.value}),
    });
  } catch (error) {
    message.textContent = "The server did not answer: " + error.message;
    return;
  }
  input.value = "";
  if (reply.ok) {
    window.location.replace("/console");
    return;
  }
  const body = await reply.json().catch(() => ({}));
  message.textContent = (body.error && body.error.message) || "Login failed (" + reply.status + ")";
});
